// The platform's high-resolution counter, read by the engine clock's real source.
#pragma once

#include <cstdint>

namespace Engine::Platform {

int64_t PerformanceCounter();
int64_t PerformanceFrequency();

} // namespace Engine::Platform
