// The engine clock's two sources: the platform counter and the manual fixed step.
#include "engine/time/Clock.h"

#include "engine/platform/PlatformClock.h"

#include <cmath>

namespace Engine {

namespace {

struct ClockState {
    bool manual = true;
    int64_t manualTicks = 0;
    int64_t stepTicks = Clock::kManualFrequency / 60;
    double stepSeconds = 1.0 / 60.0;
    int64_t realOrigin = 0;
};

ClockState &S() {
    static ClockState state;
    return state;
}

} // namespace

void Clock::UseRealSource() {
    S().manual = false;
    S().realOrigin = Platform::PerformanceCounter();
}

void Clock::UseManualSource(double stepSeconds) {
    ClockState &s = S();
    s.manual = true;
    s.manualTicks = 0;
    s.stepSeconds = stepSeconds > 0 ? stepSeconds : 1.0 / 60.0;
    s.stepTicks = std::llround(s.stepSeconds * static_cast<double>(kManualFrequency));
}

bool Clock::isManual() {
    return S().manual;
}

double Clock::manualStepSeconds() {
    return S().stepSeconds;
}

int64_t Clock::Ticks() {
    const ClockState &s = S();
    return s.manual ? s.manualTicks : Platform::PerformanceCounter() - s.realOrigin;
}

int64_t Clock::Frequency() {
    return S().manual ? kManualFrequency : Platform::PerformanceFrequency();
}

int64_t Clock::Milliseconds() {
    // Split to stay exact and avoid overflow for long runs.
    int64_t t = Ticks();
    int64_t f = Frequency();
    return t / f * 1000 + (t % f) * 1000 / f;
}

namespace {
// a * num / den, split so that neither the product nor the rounding loses anything.
int64_t Scale(int64_t a, int64_t num, int64_t den) {
    const int64_t whole = a / den;
    const int64_t part = a % den;
    return whole * num + part * num / den;
}
} // namespace

int64_t Clock::TicksFromNanoseconds(int64_t ns) {
    return Scale(ns, Frequency(), 1'000'000'000);
}

int64_t Clock::NanosecondsFromTicks(int64_t ticks) {
    return Scale(ticks, 1'000'000'000, Frequency());
}

int64_t Clock::TicksFromCounter(int64_t counter) {
    // realOrigin is set before any device thread starts and not changed while it runs.
    return counter - S().realOrigin;
}

int64_t Clock::TicksFromMilliseconds(int64_t ms) {
    return Scale(ms, Frequency(), 1000);
}

void Clock::AdvanceFrame() {
    ClockState &s = S();
    if (s.manual) {
        s.manualTicks += s.stepTicks;
    }
}

void Clock::AdvanceManual(double seconds) {
    ClockState &s = S();
    if (s.manual && seconds > 0) {
        s.manualTicks += std::llround(seconds * static_cast<double>(kManualFrequency));
    }
}

void Clock::Reset() {
    ClockState &s = S();
    s.manualTicks = 0;
    s.realOrigin = Platform::PerformanceCounter();
}

} // namespace Engine
