// Writes a video file with FFmpeg's own encoders: MPEG-4 pictures and AAC sound in MP4.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Marrowbeat::Content {

// Bit-exact output: the same pictures and sound give the same bytes. Errors throw
// std::runtime_error naming the file.
class VideoEncoder final {
public:
    VideoEncoder(const std::filesystem::path &path, int width, int height, int fps, int sampleRate);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // One picture of width x height pixels: cairo's ARGB32 rows (bgra true) or RGBA rows.
    void AddPicture(const uint8_t *pixels, int stride, bool bgra);
    // The whole sound, interleaved stereo floats at the sample rate; before Finish.
    void SetSound(std::vector<float> stereo);
    // Encodes the sound and closes the file.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Marrowbeat::Content
