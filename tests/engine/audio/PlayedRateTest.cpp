// Everything else that turns sound of another rate into the mixer's 48 kHz keeps its speed:
// music and sound effects loaded as clips and played through the mixer (the menu and
// game-over music, one-shots), a voice at rate 1 (practice at its normal speed), the
// stretcher itself at rate 1, and the sound of a video.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/StretchedPlayback.h"
#include "engine/platform/VideoDecoder.h"

#include "AudioSignals.h"
#include "MixerFixture.h"
#include "VideoEncoder.h"

#include <gtest/gtest.h>

namespace {

using Engine::AudioClip;
using Engine::AudioSource;

constexpr double kSeconds = 20.0;
constexpr size_t kFrames = static_cast<size_t>(kSeconds * 48000);

void ExpectOnTime(const MbTest::ToneFit &fit, const std::string &what) {
    EXPECT_GT(fit.windows, 100) << what;
    EXPECT_NEAR(fit.ppm, 0.0, 1.0) << what;
    EXPECT_NEAR(fit.startSamples, 0.0, 1.0) << what;
    EXPECT_NEAR(fit.endSamples, 0.0, 1.0) << what;
}

class PlayedRateTest : public MbTest::MixerFixture {
protected:
    // Runs frames until the mixer has made at least `frames` after `from` output frames
    // (800 a frame).
    void StepUntil(const std::vector<float> &out, size_t from, size_t frames) {
        for (size_t step = 0; step < frames / 800 + 10 && out.size() / 2 < from + frames; ++step)
            Step(1);
        ASSERT_GE(out.size() / 2, from + frames);
    }
};

// Music (Ogg Vorbis at 44.1 kHz, loaded on the loader threads as a song's clips and the menu
// music are) and a sound effect (a mono WAV at 22.05 kHz, played as a one-shot over it):
// 1000 Hz and 1500 Hz, each a whole number of cycles in a window, so they are measured apart
// from the one capture.
TEST_F(PlayedRateTest, MusicAndAnEffectOfOtherRatesPlayAtTheirOwnSpeed) {
    auto music = AudioClip::LoadFromMemory(
        MbTest::Ogg(44100, 2, MbTest::Tone(44100, 2, kSeconds, 1000.0)), "music.ogg");
    auto effect = AudioClip::LoadFromMemory(
        MbTest::Wav16(22050, 1, MbTest::To16Bit(MbTest::Tone(22050, 1, kSeconds, 1500.0))),
        "effect.wav");
    ASSERT_TRUE(music->WaitUntilLoaded()) << music->error();
    ASSERT_TRUE(effect->WaitUntilLoaded()) << effect->error();
    AudioSource &source = NewSource(music);
    source.group = Engine::AudioGroup::Music;
    std::vector<float> out;
    Engine::AudioSystem::SetCapture(&out);
    source.Play();
    source.PlayOneShot(effect);
    Step(1); // both start at the end of this frame
    const size_t start = out.size() / 2;
    StepUntil(out, start, kFrames);
    const auto channel = [&](int c) {
        return [&out, start, c](size_t n) { return out[(start + n) * 2 + static_cast<size_t>(c)]; };
    };
    ExpectOnTime(MbTest::FitTone(channel(0), kFrames, 1000.0), "music left");
    ExpectOnTime(MbTest::FitTone(channel(1), kFrames, 1000.0), "music right");
    ExpectOnTime(MbTest::FitTone(channel(0), kFrames, 1500.0), "effect");
}

// Practice at its normal speed: a voice set back to rate 1 plays the clip's own samples.
TEST_F(PlayedRateTest, AVoiceAtRateOneKeepsTheClipsSpeed) {
    auto music = AudioClip::LoadFromMemoryNow(
        MbTest::Ogg(44100, 2, MbTest::Tone(44100, 2, kSeconds, 1000.0)), "music.ogg");
    ASSERT_TRUE(music->isLoaded()) << music->error();
    AudioSource &source = NewSource(music);
    source.rate = 0.75;
    source.Play();
    Step(10);
    source.rate = 1.0;
    source.Stop();
    source.Play();
    std::vector<float> out;
    Engine::AudioSystem::SetCapture(&out);
    Step(1);
    const size_t start = out.size() / 2;
    StepUntil(out, start, kFrames);
    EXPECT_DOUBLE_EQ(source.playbackRate(), 1.0);
    ExpectOnTime(MbTest::FitTone([&](size_t n) { return out[(start + n) * 2]; }, kFrames, 1000.0),
                 "voice at rate 1");
}

// The stretcher at rate 1 (what a voice would play through were it kept at 1): the clip's
// speed, on its time line.
TEST(StretchedRate, TheStretcherAtRateOneKeepsTheClipsSpeed) {
    auto music = AudioClip::LoadFromMemoryNow(
        MbTest::Ogg(44100, 2, MbTest::Tone(44100, 2, kSeconds, 1000.0)), "music.ogg");
    ASSERT_TRUE(music->isLoaded()) << music->error();
    Engine::StretchedPlayback stretch(1.0);
    std::vector<float> out(kFrames * 2, 0.0f);
    for (size_t done = 0; done < kFrames; done += 800)
        stretch.Render(*music, out.data() + done * 2, 800, 1.0f);
    ExpectOnTime(MbTest::FitTone([&](size_t n) { return out[n * 2]; }, kFrames, 1000.0),
                 "stretcher at rate 1");
}

// A video's sound at 44.1 kHz (AAC in MP4), converted by the video decoder.
TEST(VideoSoundRate, AVideosSoundOfAnotherRateKeepsItsSpeed) {
    MbTest::MediaTempDir dir;
    const std::string path = dir.File("tone.mp4");
    {
        Marrowbeat::Content::VideoEncoder video(path, 16, 16, 1, 44100);
        const std::vector<uint8_t> grey(16 * 16 * 4, 128);
        for (int i = 0; i < static_cast<int>(kSeconds); ++i)
            video.AddPicture(grey.data(), 16 * 4, false);
        video.SetSound(MbTest::Tone(44100, 2, kSeconds, 1000.0));
        video.Finish();
    }
    std::vector<float> sound;
    std::string error;
    ASSERT_TRUE(Engine::Platform::VideoDecoder::DecodeAudio(path, sound, error)) << error;
    const size_t frames = sound.size() / 2;
    // AAC codes whole frames of 1024 samples: the last comes out padded with silence.
    EXPECT_GE(frames, kFrames);
    EXPECT_LE(frames, kFrames + 2048);
    ExpectOnTime(MbTest::FitTone([&](size_t n) { return sound[n * 2]; }, frames, 1000.0),
                 "video sound");
}

} // namespace
