// Long Ogg Vorbis clips are streamed: kept compressed and decoded a block at a time. They sound
// exactly as the whole decode, wherever they are played from and through whatever plays them,
// hold a few blocks at most, and broken files do what they did decoded whole.
#include "engine/audio/AudioClip.h"
#include "engine/audio/StretchedPlayback.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDecoder.h"

#include "AudioSignals.h"
#include "MixerFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Engine::AudioClip;

// Seconds of a song-like sound: a tone under a hiss, every frame different.
std::vector<uint8_t> Song(int rate, int channels, double seconds) {
    std::vector<float> s = MbTest::Tone(rate, channels, seconds, 330.0);
    uint32_t noise = 99;
    for (float &v : s) {
        noise = noise * 1664525u + 1013904223u;
        v += 0.2f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
    return MbTest::Ogg(rate, channels, s);
}

std::vector<int16_t> Whole(const std::vector<uint8_t> &bytes) {
    const auto decoded = Engine::Platform::DecodeAudio(bytes, "whole", 1);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    return decoded.stereo48k;
}

TEST(StreamedClip, EverySampleIsTheWholeDecodesAndFewBlocksAreHeld) {
    for (int rate : {48000, 44100}) {
        for (int channels : {1, 2}) {
            const std::vector<uint8_t> ogg = Song(rate, channels, 40.0);
            const std::vector<int16_t> whole = Whole(ogg);
            auto clip = AudioClip::LoadFromMemoryNow(ogg, "song.ogg");
            ASSERT_TRUE(clip->isLoaded()) << clip->error();
            ASSERT_TRUE(clip->streamed()) << rate;
            EXPECT_EQ(clip->data16(), nullptr);
            EXPECT_EQ(clip->mono(), channels == 1) << rate;
            ASSERT_EQ(static_cast<size_t>(clip->frameCount()) * 2, whole.size()) << rate;
            bool same = true;
            for (size_t i = 0; i < whole.size() && same; ++i)
                same = clip->sample(i) == static_cast<float>(whole[i]) * AudioClip::kFrom16Bit;
            EXPECT_TRUE(same) << rate << " Hz, " << channels << " channels";
            // Runs of frames from anywhere: a block boundary, the last frame.
            std::shared_ptr<const std::vector<int16_t>> hold;
            for (int64_t at : {int64_t{0}, AudioClip::kBlockFrames - 1, AudioClip::kBlockFrames,
                               5 * AudioClip::kBlockFrames + 17, clip->frameCount() - 1}) {
                const auto run = clip->Frames16(at, hold);
                ASSERT_GT(run.frames, 0) << at;
                EXPECT_LE(at + run.frames, clip->frameCount());
                EXPECT_EQ(run.samples[0], whole[static_cast<size_t>(at) * 2]) << at;
                EXPECT_EQ(run.samples[run.frames * 2 - 1],
                          whole[static_cast<size_t>(at + run.frames) * 2 - 1])
                    << at;
            }
            const size_t blockBytes = AudioClip::kBlockFrames * 2 * sizeof(int16_t);
            EXPECT_LE(clip->heldBytes(), ogg.size() + AudioClip::kHeldBlocks * blockBytes);
            EXPECT_LT(clip->heldBytes(), whole.size() * sizeof(int16_t) / 2);
        }
    }
}

TEST(StreamedClip, ShortClipsAndWavAreHeldWhole) {
    auto shortOgg = AudioClip::LoadFromMemoryNow(Song(44100, 2, 5.0), "short.ogg");
    ASSERT_TRUE(shortOgg->isLoaded());
    EXPECT_FALSE(shortOgg->streamed());
    EXPECT_NE(shortOgg->data16(), nullptr);
    auto wav = AudioClip::LoadFromMemoryNow(
        MbTest::Wav16(48000, 2, MbTest::To16Bit(MbTest::Tone(48000, 2, 40.0, 440.0))), "long.wav");
    ASSERT_TRUE(wav->isLoaded());
    EXPECT_FALSE(wav->streamed());
    // One channel in the file: both sides the same, told apart from two.
    EXPECT_FALSE(shortOgg->mono());
    EXPECT_FALSE(wav->mono());
    auto monoOgg = AudioClip::LoadFromMemoryNow(Song(44100, 1, 5.0), "mono.ogg");
    auto monoWav = AudioClip::LoadFromMemoryNow(
        MbTest::Wav16(22050, 1, MbTest::To16Bit(MbTest::Tone(22050, 1, 2.0, 440.0))), "mono.wav");
    ASSERT_TRUE(monoOgg->isLoaded() && monoWav->isLoaded());
    EXPECT_TRUE(monoOgg->mono());
    EXPECT_TRUE(monoWav->mono());
}

// A file cut short or damaged in the middle: loaded as a clip, it is exactly what decoding it
// whole gives (refused, or the sound there is), streamed or not.
TEST(StreamedClip, BrokenFilesDoWhatTheyDidDecodedWhole) {
    const std::vector<uint8_t> ogg = Song(44100, 2, 40.0);
    std::vector<uint8_t> cut(ogg.begin(),
                             ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() * 3 / 5));
    std::vector<uint8_t> damaged = ogg;
    for (size_t i = ogg.size() / 2; i < ogg.size() / 2 + 400; ++i)
        damaged[i] ^= 0x5a;
    std::vector<uint8_t> noHeaders(ogg.begin(), ogg.begin() + 200);
    for (const auto &[name, bytes] : {std::pair{"cut.ogg", cut}, std::pair{"damaged.ogg", damaged},
                                      std::pair{"headers.ogg", noHeaders}}) {
        Engine::Log::Capture capture;
        const auto whole = Engine::Platform::DecodeAudio(bytes, name, 1);
        auto clip = AudioClip::LoadFromMemoryNow(bytes, name);
        ASSERT_EQ(clip->isLoaded(), whole.ok) << name << ": " << whole.error;
        if (!whole.ok) {
            EXPECT_TRUE(capture.Contains(name));
            continue;
        }
        ASSERT_EQ(static_cast<size_t>(clip->frameCount()) * 2, whole.stereo48k.size()) << name;
        bool same = true;
        for (size_t i = 0; i < whole.stereo48k.size() && same; ++i)
            same =
                clip->sample(i) == static_cast<float>(whole.stereo48k[i]) * AudioClip::kFrom16Bit;
        EXPECT_TRUE(same) << name << (clip->streamed() ? " (streamed)" : " (whole)");
    }
}

// The stretcher reads a streamed clip block by block: the same sound as from the samples
// held whole.
TEST(StreamedClip, TheStretcherPlaysItAsTheWholeClip) {
    const std::vector<uint8_t> ogg = Song(44100, 2, 40.0);
    auto streamed = AudioClip::LoadFromMemoryNow(ogg, "song.ogg");
    ASSERT_TRUE(streamed->streamed());
    std::vector<float> floats;
    for (int16_t v : Whole(ogg))
        floats.push_back(static_cast<float>(v) * AudioClip::kFrom16Bit);
    auto whole = AudioClip::Create("whole", std::move(floats));
    const int64_t from = 2 * AudioClip::kBlockFrames - 3000;
    std::vector<float> a(48000 * 2, 0.0f), b(48000 * 2, 0.0f);
    Engine::StretchedPlayback pa(0.75), pb(0.75);
    pa.Seek(from);
    pb.Seek(from);
    for (int done = 0; done < 48000; done += 600) {
        pa.Render(*streamed, a.data() + done * 2, 600, 1.0f);
        pb.Render(*whole, b.data() + done * 2, 600, 1.0f);
    }
    EXPECT_TRUE(a == b);
}

class StreamedPlayTest : public MbTest::MixerFixture {};

// Played through the mixer with seeks (into the middle of a block, onto a block's first
// frame, back to the start): every output frame is the whole decode's.
TEST_F(StreamedPlayTest, TheMixerPlaysTheWholeDecodesSamplesThroughSeeks) {
    const std::vector<uint8_t> ogg = Song(44100, 2, 40.0);
    const std::vector<int16_t> whole = Whole(ogg);
    auto clip = AudioClip::LoadFromMemoryNow(ogg, "song.ogg");
    ASSERT_TRUE(clip->streamed());
    Engine::AudioSource &source = NewSource(clip);
    std::vector<float> out;
    Engine::AudioSystem::SetCapture(&out);
    source.Play();
    Step(1);
    const auto expectFrom = [&](int64_t clipFrame, int frames, const char *what) {
        const size_t start = out.size() / 2;
        Step(frames);
        bool same = true;
        for (size_t n = 0; n < static_cast<size_t>(frames) * 800 * 2 && same; ++n)
            same = out[start * 2 + n] ==
                   static_cast<float>(whole[static_cast<size_t>(clipFrame) * 2 + n]) *
                       AudioClip::kFrom16Bit;
        EXPECT_TRUE(same) << what;
    };
    expectFrom(0, 200, "from the start");
    source.SetTimeSamples(3 * AudioClip::kBlockFrames + 123);
    Step(1); // the seek lands with this frame's mix
    expectFrom(3 * AudioClip::kBlockFrames + 123 + 800, 150, "after a seek into a block");
    source.SetTimeSamples(7 * AudioClip::kBlockFrames);
    Step(1);
    expectFrom(7 * AudioClip::kBlockFrames + 800, 100, "after a seek onto a block");
    const size_t blockBytes = AudioClip::kBlockFrames * 2 * sizeof(int16_t);
    EXPECT_LE(clip->heldBytes(), ogg.size() + AudioClip::kHeldBlocks * blockBytes);
}

} // namespace

namespace {

// A practice loop goes back to its start every time. Kept ready, the start's blocks are
// decoded ahead and stay held however far the loop plays, so the seek back never decodes
// where the clip is read (the mixer, under its lock): at the clip's speed and stretched.
TEST_F(StreamedPlayTest, ALoopsSeekBackFindsItsBlocksReady) {
    const std::vector<uint8_t> ogg = Song(48000, 1, 40.0);
    // Just before a block's end: the start and the stretcher's lead-in before it, and what
    // plays after it, are in two blocks.
    const int64_t loopStart = 2 * AudioClip::kBlockFrames - 3000;
    const float startSeconds = static_cast<float>(loopStart) / 48000.0f;
    for (double rate : {1.0, 1.5}) {
        auto clip = AudioClip::LoadFromMemoryNow(ogg, "voices.ogg");
        ASSERT_TRUE(clip->streamed());
        {
            // The count counts: a block not held, read, is decoded where it is read.
            const uint64_t before = clip->decodesWhereRead();
            std::shared_ptr<const std::vector<int16_t>> hold;
            ASSERT_FALSE(clip->Holds(5 * AudioClip::kBlockFrames));
            clip->Frames16(5 * AudioClip::kBlockFrames, hold);
            EXPECT_EQ(clip->decodesWhereRead(), before + 1);
        }
        Engine::AudioSource &source = NewSource(clip);
        source.rate = rate;
        source.KeepReady(startSeconds);
        const auto ready = [&] {
            return clip->Holds(loopStart - AudioClip::kKeptBefore) &&
                   clip->Holds(loopStart + AudioClip::kKeptAfter);
        };
        // The blocks are decoded on the clip's feeding thread: wait (a bounded while).
        for (int spin = 0; spin < 5000000 && !ready(); ++spin)
            std::this_thread::yield();
        ASSERT_TRUE(ready()) << "the kept blocks were not decoded ahead";
        source.SetTime(startSeconds);
        source.Play();
        Step(1);
        for (int loop = 0; loop < 3; ++loop) {
            // 8 s of the loop: more blocks than the clip holds go through.
            Step(60 * 8);
            const uint64_t before = clip->decodesWhereRead();
            source.Pause();
            source.SetTime(startSeconds);
            source.UnPause();
            Step(10); // started at the end of the first, mixed from the second
            EXPECT_TRUE(source.isPlaying());
            EXPECT_GT(source.time(), startSeconds);
            EXPECT_EQ(clip->decodesWhereRead(), before) << "loop " << loop << " at rate " << rate;
        }
        // Let go, the start's blocks are held as any others (and dropped as the clip plays on).
        source.KeepReady(-1.0f);
        Step(60 * 10);
        EXPECT_FALSE(clip->Holds(loopStart));
        source.Stop();
    }
}

} // namespace
