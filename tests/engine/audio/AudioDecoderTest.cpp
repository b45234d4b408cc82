// WAV and Vorbis files that lie about their length are refused before anything is allocated.
#include "engine/platform/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes &b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A stereo WAV at 44.1 kHz; dataLength is written as given, frames of silence follow.
Bytes Wav(uint32_t format, uint32_t bits, uint32_t dataLength, uint32_t frames) {
    Bytes body;
    body.insert(body.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(body, 16, 4);
    Put(body, format, 2);
    Put(body, 2, 2);
    Put(body, 44100, 4);
    Put(body, 44100 * 2 * bits / 8, 4);
    Put(body, 2 * bits / 8, 2);
    Put(body, bits, 2);
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    Put(body, dataLength, 4);
    body.resize(body.size() + frames * 2 * bits / 8, 0);
    Bytes b = {'R', 'I', 'F', 'F'};
    Put(b, static_cast<uint32_t>(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(AudioDecoder, WavFilesAreCheckedBeforeDecoding) {
    struct Case {
        const char *label;
        Bytes bytes;
        const char *why; // empty: decodes
    };
    const Case cases[] = {
        {"pcm", Wav(1, 16, 400, 100), ""},
        {"float", Wav(3, 32, 800, 100), ""},
        // Found by fuzzing: a data chunk claiming 4 GB made the decoder ask for 2.5 GB.
        {"data length past the end", Wav(1, 16, 0xffffaa00u, 100), "more than the file has"},
        {"adpcm", Wav(2, 4, 200, 100), "not supported"},
        {"no data", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no sound data"},
        // Also found by fuzzing: an odd-length last chunk without its pad byte.
        {"odd last chunk", Bytes{'R', 'I', 'F', 'F', 13,  0, 0, 0, 'W', 'A', 'V',
                                 'E', 'L', 'I', 'S', 'T', 1, 0, 0, 0,   'x'},
         "no sound data"},
    };
    for (const Case &c : cases) {
        Engine::Platform::DecodedAudio audio = Engine::Platform::DecodeAudio(c.bytes, "beep.wav");
        if (*c.why == '\0') {
            EXPECT_TRUE(audio.ok) << c.label << ": " << audio.error;
            // 100 frames at 44.1 kHz become about 109 at the mixer's 48 kHz.
            EXPECT_NEAR(static_cast<double>(audio.stereo48k.size()) / 2, 108.8, 1.5) << c.label;
        } else {
            EXPECT_FALSE(audio.ok) << c.label;
            EXPECT_NE(audio.error.find("beep.wav"), std::string::npos) << audio.error;
            EXPECT_NE(audio.error.find(c.why), std::string::npos) << c.label << ": " << audio.error;
        }
    }
}

TEST(AudioDecoder, RealVorbisStillDecodes) {
    std::ifstream in(MB_TEST_DATA_DIR "/engine/tone44k.ogg", std::ios::binary);
    Bytes ogg{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(ogg.empty());
    Engine::Platform::DecodedAudio audio = Engine::Platform::DecodeAudio(ogg, "tone44k.ogg");
    ASSERT_TRUE(audio.ok) << audio.error;
    EXPECT_GT(audio.stereo48k.size(), 0u);
}

// A song's tracks decode in pieces on several threads: the same samples as one decode from
// the start, at every piece boundary too (stereo music and mono voices).
TEST(AudioDecoder, ASongDecodedInPiecesIsTheSameAsDecodedWhole) {
    for (const char *track : {"Inst.ogg", "Voices.ogg"}) {
        std::ifstream in(std::string(MB_BINARY_DIR) + "/assets/songs/Tutorame/" + track,
                         std::ios::binary);
        Bytes ogg{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(ogg.empty()) << track;
        const auto whole = Engine::Platform::DecodeAudio(ogg, track, 1);
        ASSERT_TRUE(whole.ok) << whole.error;
        ASSERT_GT(whole.stereo48k.size(), 48000u * 2 * 4) << track;
        for (unsigned threads : {2u, 3u, 4u}) {
            const auto pieces = Engine::Platform::DecodeAudio(ogg, track, threads);
            ASSERT_TRUE(pieces.ok) << pieces.error;
            EXPECT_EQ(pieces.pieces, threads) << track;
            ASSERT_EQ(pieces.stereo48k.size(), whole.stereo48k.size()) << track << threads;
            EXPECT_TRUE(pieces.stereo48k == whole.stereo48k) << track << " in " << threads;
        }
    }
}

} // namespace
