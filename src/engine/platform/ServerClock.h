// A display server's own event times (whole milliseconds on the server's clock, 32 bits that
// wrap) turned into moments of the platform's counter.
#pragma once

#include <cstdint>

namespace Engine::Platform {

// The server stamps each input event when it makes it; the game takes it from the queue
// later, by as long as the main thread was busy. Each event gives one sample of
// (moment taken - server time) = offset + delay; the smallest seen is the best estimate of
// the offset between the two clocks. It may rise only slowly (kCreepPerSecond of the time
// since it was last lowered, and by a millisecond at most at a time), so that two clocks
// running at slightly different rates stay mapped while a run of late events cannot pull
// the estimate after them. Server times are
// unwrapped against the previous one, so the 49.7-day wrap of 32 bits of milliseconds
// passes unnoticed.
class ServerClock final {
public:
    // The counter moment (nanoseconds) the event of serverMs happened at, given that it
    // was taken at takenNs; never after takenNs.
    int64_t Map(uint32_t serverMs, int64_t takenNs);
    // Feeds a sample without mapping an event (events that carry a time but no press).
    void Observe(uint32_t serverMs, int64_t takenNs);
    bool synced() const { return started_; }
    void Reset() { *this = ServerClock{}; }

    // How far the offset may rise per second of counter time (0.2 ms a second), and at
    // most by one sample (a late press after a long quiet spell).
    static constexpr int64_t kCreepNsPerSecond = 200'000;
    static constexpr int64_t kCreepMostNs = 1'000'000;
    // The server's clock going back by more than this (a server restarted) starts afresh;
    // less is events of different kinds out of order.
    static constexpr int64_t kBackMs = 1'000;

private:
    int64_t Unwrap(uint32_t serverMs);

    bool started_ = false;
    uint32_t lastServer_ = 0;
    int64_t unwrappedMs_ = 0;
    int64_t offsetNs_ = 0;
    int64_t offsetAt_ = 0;
};

} // namespace Engine::Platform
