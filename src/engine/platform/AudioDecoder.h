// Decodes OGG Vorbis and WAV bytes into 48 kHz interleaved float stereo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

struct DecodedAudio {
    bool ok = false;
    std::string error;
    std::vector<float> stereo48k;
};

// Tells the two formats apart by their first bytes ("OggS", "RIFF....WAVE").
DecodedAudio DecodeAudio(const std::vector<uint8_t> &bytes, const std::string &name);

// Resamples interleaved stereo from one rate to 48 kHz with SDL's band-limited resampler;
// empty when the rate cannot be converted.
std::vector<float> ResampleStereoTo48k(const std::vector<float> &stereo, int fromRate);

} // namespace Engine::Platform
