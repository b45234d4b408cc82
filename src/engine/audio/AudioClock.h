// How far the listener has got through the stream of mixed samples, at any moment.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace Engine {

// The sound card pulls blocks of samples on its own thread, at uneven moments and in
// uneven sizes. Each block it takes says, when it is taken, how many samples have been
// mixed in all; less what the device still holds (its reported latency), that is where the
// listener is. This clock turns those reports into a position at any moment of the engine
// clock: it follows the reports with the high-resolution clock in between, never runs
// backwards, and moves smoothly (it slews towards a new report instead of jumping, unless
// the report is far off, as after a stall of the device).
//
// Times are engine clock ticks (any rate, given at construction); positions are frames of
// the stream (frame 0 is the first sample the mixer ever mixed).
class AudioClock final {
public:
    AudioClock(int sampleRate, int64_t ticksPerSecond);

    // Forgets every report (a device opened or reopened); ticksPerSecond is the rate of
    // the stamps from now on.
    void Reset(int64_t ticksPerSecond);
    // Frames the device holds between mixing and the listener.
    void SetLatencyFrames(int64_t frames);
    int64_t latencyFrames() const;

    // Audio thread: a block has just been mixed; framesMixed counts every frame mixed so
    // far, this block included; stampTicks is when the device asked for the block.
    void OnBlockMixed(int64_t stampTicks, int64_t framesMixed);

    // Main thread: the stream position the listener has reached at stampTicks (a moment
    // of this frame or one shortly before it; later moments are extrapolated). Reports
    // that came in since the last call are taken in first; each takes over from its own
    // moment, or from the latest moment already read, so a reading never changes later.
    double FramesHeardAt(int64_t stampTicks);
    // False until the first report.
    bool hasReports() const { return started_; }

    // How far (frames) a report may stray before the clock jumps to it instead of slewing.
    static constexpr double kResyncMs = 40.0;
    // Share of each report's difference from the estimate taken in.
    static constexpr double kGain = 0.08;
    // How far past its last report the clock runs on when reports stop.
    static constexpr double kHoldAfterMs = 60.0;
    // How much faster or slower than real time the clock may run while it slews.
    static constexpr double kSlew = 0.05;

private:
    struct Report {
        int64_t stamp = 0;
        int64_t mixed = 0;
    };
    // From `start` on, the position is line(t) - rest(t): the estimate's line, less what
    // is left of the difference at the start, worn down at kSlew of real time (held still
    // when rest is large and positive, i.e. the estimate fell behind the clock).
    struct Segment {
        int64_t start = 0;
        double offset = 0.0; // line(t) = offset + rate * t
        double rest = 0.0;   // line - position at start
        double slew = kSlew; // rest worn down at this share of real time
        double cap = 0.0;    // never past this (a stalled device)
    };

    void TakeReports();
    void Take(const Report &r);
    double Evaluate(const Segment &s, int64_t t) const;
    const Segment &SegmentAt(int64_t t) const;

    double rate_; // frames per tick
    const int sampleRate_;
    mutable std::mutex lock_;
    std::vector<Report> pending_;
    std::vector<Report> work_;
    int64_t latency_ = 0;

    bool started_ = false;
    double offsetEstimate_ = 0.0;
    int64_t mixed_ = 0;
    // The latest moment the clock has been read at.
    int64_t readUpTo_ = std::numeric_limits<int64_t>::min();
    // Recent segments, oldest first, in a ring: a press stamped earlier in the frame reads
    // the segment that was in force at its moment.
    static constexpr size_t kHistory = 64;
    std::array<Segment, kHistory> segments_{};
    size_t newest_ = 0;
    size_t count_ = 0;
};

} // namespace Engine
