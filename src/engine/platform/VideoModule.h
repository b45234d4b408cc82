// The video decoder's code is a module of its own (marrowbeat-video.so beside the game),
// loaded the first time a video is opened: FFmpeg and the codec libraries it brings take
// tens of megabytes of memory that a run without cutscenes never needs. VideoDecoder calls
// it through this table.
#pragma once

#include "engine/platform/VideoDecoder.h"

#include <string>
#include <vector>

namespace Engine::Platform {

struct VideoModuleApi {
    // Raised whenever the table changes: a module of another version is not used.
    static constexpr int kVersion = 1;
    int version = kVersion;
    // An open decoder (an opaque handle), or null with the reason (VideoDecoder::Open's).
    void *(*open)(const std::string &path, std::string &error) = nullptr;
    void (*close)(void *decoder) = nullptr;
    const VideoInfo *(*info)(void *decoder) = nullptr;
    VideoDecoder::Result (*nextPicture)(void *decoder, VideoPicture &out,
                                        std::string &error) = nullptr;
    bool (*decodeAudio)(const std::string &path, std::vector<float> &stereo48k,
                        std::string &error) = nullptr;
};

inline constexpr const char *kVideoModuleFile = "marrowbeat-video.so";
inline constexpr const char *kVideoModuleSymbol = "MarrowbeatVideoModule";

} // namespace Engine::Platform

// The module's entry; called directly when the module is linked in (MB_LINKED_MODULES).
extern "C" const Engine::Platform::VideoModuleApi *MarrowbeatVideoModule();
