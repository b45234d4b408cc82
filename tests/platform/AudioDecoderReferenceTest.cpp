// The game's own music and sounds, made at 48 kHz, against the Vorbis decoder itself.
#include "engine/platform/AudioDecoder.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The game's own music and sounds are made at 48 kHz: they decode to exactly what the Vorbis
// decoder gives, on however many threads (nothing resamples them or changes a sample).
TEST(AudioDecoder, BuiltInSoundAt48kHzIsTheVorbisDecodersOwn) {
    const std::string assets = std::string(MB_BINARY_DIR) + "/assets/";
    for (const char *file :
         {"music/menu.ogg", "music/gameover.ogg", "sounds/select.ogg", "sounds/miss1.ogg",
          "songs/Curtaincall/Inst.ogg", "songs/Curtaincall/Voices.ogg"}) {
        std::ifstream in(assets + file, std::ios::binary);
        Bytes ogg{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(ogg.empty()) << file;
        // The reference: vorbisfile from the start, each sample rounded to 16 bits.
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen((assets + file).c_str(), &vf), 0) << file;
        ASSERT_EQ(ov_info(&vf, -1)->rate, 48000) << file;
        const int channels = ov_info(&vf, -1)->channels;
        std::vector<int16_t> reference;
        int section = 0;
        float **pcm = nullptr;
        for (long got; (got = ov_read_float(&vf, &pcm, 4096, &section)) > 0;) {
            for (long i = 0; i < got; ++i) {
                for (int c = 0; c < 2; ++c) {
                    const float v = std::clamp(pcm[channels > 1 ? c : 0][i], -1.0f, 1.0f);
                    reference.push_back(static_cast<int16_t>(std::lrint(v * 32767.0f)));
                }
            }
        }
        ov_clear(&vf);
        const auto decoded = Engine::Platform::DecodeAudio(ogg, file);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_TRUE(decoded.stereo48k == reference) << file;
    }
}

} // namespace
