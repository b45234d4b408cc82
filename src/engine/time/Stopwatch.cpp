// Stopwatch on the engine clock's ticks.
#include "engine/time/Stopwatch.h"

#include "engine/time/Clock.h"

namespace Engine {

void Stopwatch::Start() {
    // Starting a running watch must not move startTicks_, or the ticks of the current run would be
    // dropped.
    if (!running_) {
        running_ = true;
        startTicks_ = Clock::Ticks();
    }
}

void Stopwatch::Stop() {
    if (running_) {
        // Folds this run into the total, so a later Start() resumes from it.
        accumulatedTicks_ += Clock::Ticks() - startTicks_;
        running_ = false;
    }
}

void Stopwatch::Restart() {
    accumulatedTicks_ = 0;
    running_ = true;
    startTicks_ = Clock::Ticks();
}

void Stopwatch::Reset() {
    accumulatedTicks_ = 0;
    running_ = false;
}

int64_t Stopwatch::ElapsedTicks() const {
    return accumulatedTicks_ + (running_ ? Clock::Ticks() - startTicks_ : 0);
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    int64_t t = ElapsedTicks();
    int64_t f = Clock::Frequency();
    // With t 1,080,000,000 and f 720,000,000: 1000 + 360,000,000 * 1000 / 720,000,000 = 1500.
    return t / f * 1000 + (t % f) * 1000 / f;
}

double Stopwatch::ElapsedSeconds() const {
    return static_cast<double>(ElapsedTicks()) / static_cast<double>(Clock::Frequency());
}

} // namespace Engine
