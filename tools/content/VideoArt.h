// The cutscene videos of the built-in content: a few seconds, 1280x720 with sound.
#pragma once

#include "ContentData.h"

#include <filesystem>
#include <string>

namespace Marrowbeat::Content {

class VideoArt final {
public:
    static constexpr const char *kFileName = "cutscene.mp4";
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kFps = 24;
    static constexpr double kSeconds = 4.0;

    // Whether the song opens with a cutscene (the first song of week 0).
    static bool HasCutscene(const std::string &song);

    VideoArt(const ContentData &data, std::filesystem::path assets);
    // songs/<song>/cutscene.mp4 for every song that has one.
    void Write() const;

private:
    void WriteIntro(const WeekInfo &week, const std::filesystem::path &path) const;

    const ContentData &data_;
    std::filesystem::path assets_;
};

} // namespace Marrowbeat::Content
