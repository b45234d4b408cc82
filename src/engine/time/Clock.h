// The engine clock: the one time source of the game, real or manual fixed-step.
#pragma once

#include <cstdint>

namespace Engine {

// Time is counted in integer ticks so whole milliseconds stay exact on the manual clock.
// The real source reads the platform's performance counter; the manual source only moves
// when the frame loop (or a test) advances it.
class Clock final {
public:
    Clock() = delete;

    // Ticks per second of the manual source; divisible by 1000, 60, 120, 144 and 240.
    static constexpr int64_t kManualFrequency = 720'000'000;

    static void UseRealSource();
    // Each frame advances the clock by stepSeconds.
    static void UseManualSource(double stepSeconds = 1.0 / 60.0);
    static bool isManual();
    static double manualStepSeconds();

    static int64_t Ticks();
    static int64_t Frequency();
    static double Seconds() {
        return static_cast<double>(Ticks()) / static_cast<double>(Frequency());
    }
    static int64_t Milliseconds();
    // Moments on the clock's time line in other units (input events are stamped in ns).
    static int64_t TicksFromNanoseconds(int64_t ns);
    static int64_t NanosecondsFromTicks(int64_t ticks);
    static int64_t TicksFromMilliseconds(int64_t ms);
    // A reading of the platform's performance counter as a moment of the real source (the
    // sound card's thread stamps its blocks with it). Any thread.
    static int64_t TicksFromCounter(int64_t counter);

    // Called once per frame by the frame loop; moves a manual source forward one step.
    static void AdvanceFrame();
    // Moves a manual source by an arbitrary amount (tests).
    static void AdvanceManual(double seconds);
    // Back to zero (a manual source) or to the current counter (a real one).
    static void Reset();
};

} // namespace Engine
