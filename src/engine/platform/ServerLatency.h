// How long the sound server holds what the game hands it before it is heard, asked of the
// server itself (PulseAudio, or PipeWire's PulseAudio server): SDL 2 does not tell.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Platform {

// One answer of the server about the game's stream, and when it came.
struct ServerLatencyReading {
    // What the server holds of the stream, and its sink's own latency, in microseconds as
    // it reports them (unsigned there: a negative figure arrives as a huge one).
    uint64_t bufferMicroseconds = 0;
    uint64_t sinkMicroseconds = 0;
    // Seconds between the device's last pull of a block and the answer.
    double sinceLastPullSeconds = 0.0;
};

// The latency the readings give, in frames at sampleRate, counted as the audio clock counts
// it: from the moment a block is pulled (the block included) to when its first sample is
// heard. Each reading says the server held buffer + sink at its moment, with every block
// pulled so far handed over; the time since the last pull is added back. The median of the
// readings; nothing, with the reason in *why, when there are none or the median is not a
// latency (not above zero, or more than a second).
std::optional<double> LatencyFramesFromReadings(const std::vector<ServerLatencyReading> &readings,
                                                int sampleRate, std::string *why);

// A connection of its own to the PulseAudio server this process plays through, made with
// libpulse loaded at run time (no libpulse, no server: Connect says why, and the game goes
// on with what it assumes).
class ServerLatencyQuery final {
public:
    ServerLatencyQuery();
    ~ServerLatencyQuery();
    ServerLatencyQuery(const ServerLatencyQuery &) = delete;
    ServerLatencyQuery &operator=(const ServerLatencyQuery &) = delete;

    // False, with the reason, when libpulse or the server cannot be reached within
    // timeoutMs.
    bool Connect(int timeoutMs, std::string *why);
    // The buffer and sink latency of this process's playback stream (the newest, when it has
    // several); false, with the reason, when there is none or no answer within timeoutMs.
    bool ReadOwnStream(int timeoutMs, uint64_t *bufferMicroseconds, uint64_t *sinkMicroseconds,
                       std::string *why);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Engine::Platform
