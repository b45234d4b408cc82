// Short bursts of independent work spread over the cores (decoding a stage's images).
#pragma once

#include <cstddef>
#include <functional>

namespace Engine {

// How many threads a burst uses: the cores, at most 8.
unsigned WorkerThreadCount();

// Runs work(i) for every i in [0, count) on up to `threads` threads at once (0: the default
// above), the calling thread among them, and returns when all have run. Items are taken in
// order, so put the longest first. work must not throw.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)> &work,
                 unsigned threads = 0);

} // namespace Engine
