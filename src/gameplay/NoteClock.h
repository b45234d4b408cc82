// The note clock: the song time in milliseconds that note positions and judgement read.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/scene/Handle.h"
#include "engine/time/Stopwatch.h"

#include <cstdint>
#include <optional>

namespace Marrowbeat {

// While a song plays, the note clock follows the music itself: it is the instrumental's
// position as the listener hears it (AudioSource::HeardSamplesAt: the samples the sound
// card has played, moving smoothly between its blocks), less a lead-in, so notes and music
// cannot drift apart over a song and the clock stands still whenever the music does
// (paused, stalled). A chart time t is due when the instrumental has been heard for
// t + the lead-in. Without the sound card the music is mixed in step with the frame clock,
// so the note clock runs on the frame clock as a stopwatch would; in headless runs it is
// exactly the manual clock.
//
// Any moment can be read, not only the frame's: a press is judged at the note clock of
// the moment it was made (its input time stamp).
//
// Before Follow (tests that drive notes by hand) it is a plain stopwatch on the engine
// clock: Start, Stop, Restart and Reset work as Engine::Stopwatch's. While following, the
// music decides; Stop and Start change nothing.
class NoteClock final {
public:
    // The lead-in of a song: the note clock reads 0 once the first 100 ms of the
    // instrumental have been heard (to the next whole millisecond of the engine clock, so
    // that scripted input in whole milliseconds lands on whole note milliseconds).
    static constexpr int64_t kLeadInMs = 100;

    void Follow(Engine::AudioSource *music, int64_t leadInMs = kLeadInMs);
    bool following() const { return following_; }

    void Start() { fallback_.Start(); }
    void Stop() { fallback_.Stop(); }
    void Restart() { fallback_.Restart(); }
    void Reset() { fallback_.Reset(); }
    bool IsRunning() const;

    // Whole milliseconds (rounded down) now, that is at this frame's engine clock.
    int64_t ElapsedMilliseconds() const;
    // Whole milliseconds at an engine clock moment (ticks) or an input stamp (ns).
    int64_t MillisecondsAt(int64_t ticks) const;
    int64_t MillisecondsAtNanoseconds(int64_t ns) const;
    // The same, not rounded.
    double ExactMillisecondsAt(int64_t ticks) const;
    // The engine clock moment (ticks) at which the note clock reads 0; known once the
    // music's first block has been mixed.
    std::optional<int64_t> ZeroTicks() const;

private:
    // Samples of the run heard before note time 0, fixed once the first block is mixed.
    void FixZero() const;

    Engine::Stopwatch fallback_;
    Engine::Handle<Engine::AudioSource> music_;
    bool following_ = false;
    int64_t leadInMs_ = kLeadInMs;
    mutable std::optional<double> zeroSamples_;
    mutable std::optional<int64_t> zeroTicks_;
    mutable double lastMs_ = 0.0;
};

} // namespace Marrowbeat
