// Runs the generator's independent jobs on one thread per core and reports progress.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Marrowbeat::Content {

class JobPool final {
public:
    void Add(std::string label, std::function<void()> job);
    // Runs every job; returns the error messages of the jobs that failed.
    std::vector<std::string> Run(unsigned threads);

private:
    struct Job {
        std::string label;
        std::function<void()> run;
    };
    std::vector<Job> jobs_;
};

} // namespace Marrowbeat::Content
