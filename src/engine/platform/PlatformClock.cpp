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

} // namespace Engine::Platform
