// Splits the whole content into jobs: the week table, songs, singers, stages, UI and sounds.
#pragma once

#include "ContentData.h"

#include <filesystem>

namespace Marrowbeat::Content {

class JobPool;

class Generator final {
public:
    Generator(const ContentData &data, std::filesystem::path assets);

    // Prepares the output folder (fresh) and queues every job.
    void AddJobs(JobPool &pool);

private:
    void WriteWeeks() const;

    const ContentData &data_;
    std::filesystem::path assets_;
};

} // namespace Marrowbeat::Content
