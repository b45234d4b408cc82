// The performance counter through SDL.
#include "engine/platform/PlatformClock.h"

#include <SDL.h>

namespace Engine::Platform {

int64_t PerformanceCounter() {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

int64_t PerformanceFrequency() {
    return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

int64_t CounterToNanoseconds(int64_t counter) {
    const int64_t f = PerformanceFrequency();
    // Whole seconds and the rest are converted apart so that the multiplication stays small. At
    // 10,000,000 ticks a second, 25,000,003 becomes 2,000,000,000 + 500,000,300 = 2,500,000,300
    // ns.
    return counter / f * 1'000'000'000 + (counter % f) * 1'000'000'000 / f;
}

int64_t NowNanoseconds() {
    return CounterToNanoseconds(PerformanceCounter());
}

} // namespace Engine::Platform
