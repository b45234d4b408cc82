/*
 * Spreads items over threads through one shared counter: whoever finishes an item draws the next
 * number, so a long item does not hold up the rest.
 */
#include "engine/core/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Engine {

unsigned WorkerThreadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)> &work,
                 unsigned threads) {
    // Without this return, the subtraction below would wrap around for zero items.
    if (count == 0) {
        return;
    }
    const std::size_t wanted = threads == 0 ? WorkerThreadCount() : threads;
    // The caller works too: 8 threads wanted for 3 items start 2 helpers.
    const std::size_t helpers = std::min(wanted, count) - 1;
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(i);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
        pool.emplace_back(run);
    }
    run();
    for (std::thread &thread : pool) {
        // The helpers use this call's local variables by reference, so it must not return before
        // they end.
        thread.join();
    }
}

} // namespace Engine
