// Video files through FFmpeg: pictures as RGBA rows, the sound as 48 kHz float stereo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Platform {

struct VideoInfo {
    int width = 0;
    int height = 0;
    // Pictures a second as the file gives them (0 when it does not say).
    double frameRate = 0.0;
    // Seconds, as the container gives it (0 when it does not say).
    double duration = 0.0;
    bool hasAudio = false;
};

// One decoded picture: RGBA rows from the top, shown from `time` for `duration` seconds
// (both from the start of the video).
struct VideoPicture {
    double time = 0.0;
    double duration = 0.0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// One open video file, read front to back. Not thread-safe: one thread uses one decoder.
class VideoDecoder final {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Opens the file and its first video stream. False, with the reason in error, when the
    // file is missing, is no video FFmpeg can read, has no picture stream or no decoder
    // for it, or is larger than kMaxSide pixels on a side.
    bool Open(const std::string &path, std::string &error);
    const VideoInfo &info() const;

    enum class Result { Picture, End, Failed };
    // The next picture in showing order, End after the last, Failed (with error) when the
    // stream cannot be decoded.
    Result NextPicture(VideoPicture &out, std::string &error);

    // The whole sound track of a file as interleaved stereo at 48 kHz (empty without one);
    // a separate pass over the file. False with the reason in error.
    static bool DecodeAudio(const std::string &path, std::vector<float> &stereo48k,
                            std::string &error);

    static constexpr int kMaxSide = 4096;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine::Platform
