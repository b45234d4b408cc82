// The platform's high-resolution monotonic counter, read by the engine clock's real source
// and used to stamp input events.
#pragma once

#include <cstdint>

namespace Engine::Platform {

int64_t PerformanceCounter();
int64_t PerformanceFrequency();
// The same counter in nanoseconds.
int64_t NowNanoseconds();
// A counter reading in nanoseconds (exact for any counter rate, no overflow in a run).
int64_t CounterToNanoseconds(int64_t counter);

} // namespace Engine::Platform
