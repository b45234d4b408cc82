// A video file the video player can play: where it is, and what it is called in the log.
#pragma once

#include <memory>
#include <string>

namespace Engine {

// Only a name for the file: the player opens and decodes it when it plays, so a clip is
// cheap to hold (a stage holds one per song of its week).
class VideoClip final {
public:
    static std::shared_ptr<VideoClip> FromFile(std::string path);

    explicit VideoClip(std::string path) : path_(std::move(path)) {}

    const std::string &path() const { return path_; }
    const std::string &name() const { return path_; }

private:
    std::string path_;
};

} // namespace Engine
