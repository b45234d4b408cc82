// A sound file's rate, channels and length read from its headers, and the files the game
// cannot play refused with the reason loading gives.
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"

#include "AudioSignals.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Builds small sound files in memory and checks what AudioClip::ReadFileInfo makes of them:
// format, rate, channels and length, or a refusal with its reason. It takes a path, so each case
// first goes to a temporary folder through Write, whose stream closes on return and so has the
// bytes in place before they are read. The refused bytes are also loaded straight from memory,
// which ties the two routes to the same reason.
void Write(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioFileInfo, RateChannelsAndLengthComeFromTheHeaders) {
    MbTest::MediaTempDir dir;
    struct Case {
        const char *file;
        std::vector<uint8_t> bytes;
        const char *format;
        int rate;
        int channels;
        double seconds;
    };
    // The last case shows the sum: 4000 mono samples at 8000 Hz last 0.5 s.
    const Case cases[] = {
        {"mono22k.ogg", MbTest::Ogg(22050, 1, MbTest::Tone(22050, 1, 3.0, 440.0)), "Ogg Vorbis",
         22050, 1, 3.0},
        {"stereo44k.ogg", MbTest::Ogg(44100, 2, MbTest::Tone(44100, 2, 1.5, 440.0)), "Ogg Vorbis",
         44100, 2, 1.5},
        {"stereo96k.wav",
         MbTest::Wav16(96000, 2, MbTest::To16Bit(MbTest::Tone(96000, 2, 2.0, 440.0))), "WAV", 96000,
         2, 2.0},
        {"mono8k.wav", MbTest::Wav16(8000, 1, std::vector<int16_t>(4000)), "WAV", 8000, 1, 0.5},
    };
    for (const Case &c : cases) {
        Write(dir.File(c.file), c.bytes);
        const auto info = Engine::AudioClip::ReadFileInfo(dir.File(c.file));
        ASSERT_TRUE(info.ok) << c.file << ": " << info.error;
        EXPECT_EQ(info.format, c.format) << c.file;
        EXPECT_EQ(info.rate, c.rate) << c.file;
        EXPECT_EQ(info.channels, c.channels) << c.file;
        // One frame at 96 kHz lasts about 0.00001 s, so this tolerance allows no length that is
        // off by even a single frame.
        EXPECT_NEAR(info.seconds, c.seconds, 1e-6) << c.file;
    }
}

TEST(AudioFileInfo, FilesTheGameCannotPlayAreRefusedWithTheReason) {
    MbTest::MediaTempDir dir;
    const std::vector<uint8_t> ogg = MbTest::Ogg(44100, 2, MbTest::Tone(44100, 2, 1.0, 440.0));
    std::vector<uint8_t> adpcm = MbTest::Wav16(44100, 1, std::vector<int16_t>(100));
    adpcm[20] = 2; // the format tag
    std::vector<uint8_t> longer = MbTest::Wav16(44100, 1, std::vector<int16_t>(100));
    // 100 mono samples of 16 bits take 200 bytes (0xc8). Setting the low byte of the length to
    // 0xff makes it claim 255, which is 55 too many.
    longer[40] = 0xff; // the data chunk claims more than the file has
    struct Case {
        const char *file;
        std::vector<uint8_t> bytes;
        const char *why;
    };
    // The 60 bytes kept in cut.ogg still begin like an Ogg file but end before the Vorbis headers
    // are complete, so it gets a different reason from text.ogg.
    const Case cases[] = {
        {"empty.ogg", {}, "empty"},
        {"text.ogg",
         {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'u', 's', 'i', 'c', '!'},
         "neither Ogg Vorbis nor WAV"},
        {"cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60),
         "not a readable Ogg Vorbis stream"},
        {"adpcm.wav", adpcm, "not supported"},
        {"long.wav", longer, "more than the file has"},
    };
    for (const Case &c : cases) {
        Write(dir.File(c.file), c.bytes);
        const auto info = Engine::AudioClip::ReadFileInfo(dir.File(c.file));
        EXPECT_FALSE(info.ok) << c.file;
        EXPECT_NE(info.error.find(c.file), std::string::npos) << info.error;
        EXPECT_NE(info.error.find(c.why), std::string::npos) << c.file << ": " << info.error;
        // Loading says the same.
        Engine::Log::Capture capture;
        // A refused load still returns a clip object, which carries the reason in error().
        const auto clip = Engine::AudioClip::LoadFromMemoryNow(c.bytes, c.file);
        EXPECT_FALSE(clip->isLoaded()) << c.file;
        EXPECT_NE(clip->error().find(c.why), std::string::npos) << c.file << ": " << clip->error();
    }
    // This file was never written, so the failure comes from opening it and must still name the
    // file.
    const auto missing = Engine::AudioClip::ReadFileInfo(dir.File("missing.ogg"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("missing.ogg"), std::string::npos);
}

} // namespace
