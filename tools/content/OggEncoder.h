// Writes PCM audio as an OGG Vorbis file.
#pragma once

#include <filesystem>
#include <vector>

namespace Marrowbeat::Content {

class OggEncoder final {
public:
    // `samples` is interleaved when `channels` is 2; values in -1..1. The stream serial
    // comes from `serial` so that the same input always gives the same bytes.
    static void Write(const std::filesystem::path &path, const std::vector<float> &samples,
                      int channels, int sampleRate, float quality, int serial);
};

} // namespace Marrowbeat::Content
