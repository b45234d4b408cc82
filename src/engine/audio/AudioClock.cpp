#include "engine/audio/AudioClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

AudioClock::AudioClock(int sampleRate, int64_t ticksPerSecond)
    : rate_(static_cast<double>(sampleRate) / static_cast<double>(ticksPerSecond)),
      sampleRate_(sampleRate) {
    pending_.reserve(64);
    work_.reserve(64);
}

void AudioClock::Reset(int64_t ticksPerSecond) {
    std::lock_guard<std::mutex> guard(lock_);
    rate_ = static_cast<double>(sampleRate_) / static_cast<double>(ticksPerSecond);
    pending_.clear();
    started_ = false;
    offsetEstimate_ = 0.0;
    mixed_ = 0;
    count_ = 0;
    newest_ = 0;
    readUpTo_ = std::numeric_limits<int64_t>::min();
}

void AudioClock::SetLatencyFrames(int64_t frames) {
    std::lock_guard<std::mutex> guard(lock_);
    latency_ = std::max<int64_t>(0, frames);
}

int64_t AudioClock::latencyFrames() const {
    std::lock_guard<std::mutex> guard(lock_);
    return latency_;
}

void AudioClock::OnBlockMixed(int64_t stampTicks, int64_t framesMixed) {
    std::lock_guard<std::mutex> guard(lock_);
    // Bounded: a main thread that stalls for seconds only loses the oldest reports, and
    // the newest are the ones that matter.
    if (pending_.size() >= 256) {
        pending_.erase(pending_.begin(), pending_.begin() + 128);
    }
    pending_.push_back({stampTicks, framesMixed});
}

double AudioClock::Evaluate(const Segment &s, int64_t t) const {
    const double line = s.offset + rate_ * static_cast<double>(t);
    // In doubles: the first segment starts at the earliest time there is, and t - start
    // would overflow a 64-bit integer.
    const double since = t > s.start ? static_cast<double>(t) - static_cast<double>(s.start) : 0.0;
    const double worn = s.slew * rate_ * since;
    double rest = 0.0;
    if (s.rest > 0.0) {
        rest = std::max(0.0, s.rest - worn);
    } else if (s.rest < 0.0) {
        rest = std::min(0.0, s.rest + worn);
    }
    return std::max(0.0, std::min(line - rest, s.cap));
}

const AudioClock::Segment &AudioClock::SegmentAt(int64_t t) const {
    for (size_t i = 0; i < count_; ++i) {
        const Segment &s = segments_[(newest_ + kHistory - i) % kHistory];
        if (s.start <= t) {
            return s;
        }
    }
    return segments_[(newest_ + kHistory - (count_ - 1)) % kHistory];
}

void AudioClock::Take(const Report &r) {
    mixed_ = std::max(mixed_, r.mixed);
    const double heard = static_cast<double>(r.mixed - latency_);
    const double observed = heard - rate_ * static_cast<double>(r.stamp);
    const double resync = kResyncMs * 0.001 * sampleRate_;
    // A device that stops reporting (stalled, unplugged) has not played on for long: the
    // clock goes no further than a little past the last report.
    const double cap = heard + kHoldAfterMs * 0.001 * sampleRate_;
    if (!started_) {
        started_ = true;
        offsetEstimate_ = observed;
        newest_ = 0;
        count_ = 1;
        segments_[0] = Segment{std::min(r.stamp, readUpTo_), observed, 0.0, kSlew, cap};
        return;
    }
    const double err = observed - offsetEstimate_;
    offsetEstimate_ = std::fabs(err) > resync ? observed : offsetEstimate_ + kGain * err;

    // The new segment takes over at the report's own moment, unless the clock has already
    // been read past it (what was read then stays true) or an earlier segment is newer.
    const Segment &current = segments_[newest_];
    const int64_t start = std::max({r.stamp, readUpTo_, current.start});
    const double position = Evaluate(current, start);
    Segment next{start, offsetEstimate_, 0.0, kSlew, cap};
    next.rest = next.offset + rate_ * static_cast<double>(start) - position;
    if (next.rest > resync) {
        // Far behind (the device ran on while nobody looked): catch up at once.
        next.rest = 0.0;
    } else if (next.rest < -resync) {
        // Far ahead (the device stalled): stand still until the music catches up.
        next.slew = 1.0;
    }
    if (start == current.start) {
        segments_[newest_] = next;
    } else {
        newest_ = (newest_ + 1) % kHistory;
        count_ = std::min(count_ + 1, kHistory);
        segments_[newest_] = next;
    }
}

void AudioClock::TakeReports() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        work_.swap(pending_);
    }
    for (const Report &r : work_) {
        Take(r);
    }
    work_.clear();
}

double AudioClock::FramesHeardAt(int64_t stampTicks) {
    TakeReports();
    if (!started_) {
        return 0.0;
    }
    readUpTo_ = std::max(readUpTo_, stampTicks);
    return Evaluate(SegmentAt(stampTicks), stampTicks);
}

} // namespace Engine
