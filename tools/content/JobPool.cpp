/*
 * Worker threads share one atomic index into the job list, so a job is claimed once, and one that
 * throws a std::exception becomes an error string while the others go on. Add must be finished
 * before Run, since the workers read the list without a lock.
 */
#include "JobPool.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace Marrowbeat::Content {

void JobPool::Add(std::string label, std::function<void()> job) {
    jobs_.push_back({std::move(label), std::move(job)});
}

std::vector<std::string> JobPool::Run(unsigned threads) {
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::mutex lock;
    std::vector<std::string> errors;
    auto worker = [&]() {
        for (;;) {
            size_t i = next++;
            if (i >= jobs_.size())
                return;
            std::string error;
            try {
                jobs_[i].run();
            } catch (const std::exception &e) {
                error = jobs_[i].label + ": " + e.what();
            }
            // One lock covers the count, the printed line and the error list, so progress lines
            // come out in rising order. Errors gather in order of finishing, not of adding.
            std::lock_guard<std::mutex> guard(lock);
            size_t n = ++done;
            std::printf("content: %zu/%zu %s%s\n", n, jobs_.size(), jobs_[i].label.c_str(),
                        error.empty() ? "" : " FAILED");
            std::fflush(stdout);
            if (!error.empty())
                errors.push_back(error);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, threads); ++t)
        pool.emplace_back(worker);
    for (auto &t : pool)
        t.join();
    return errors;
}

} // namespace Marrowbeat::Content
