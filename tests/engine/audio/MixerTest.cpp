// The mixer on the manual backend: sample-exact positions, pause, alignment, decoding.
#include "AudioSignals.h"
#include "MixerFixture.h"
#include "common/EngineFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDecoder.h"
#include "engine/render/MediaTestFiles.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

using Engine::AudioClip;
using Engine::AudioDataLoadState;
using Engine::AudioSource;

// Plays clips with known sample values through the mixer, advances the engine frame by frame and
// compares play positions and captured output with numbers worked out by hand. Play, UnPause and
// volume changes reach the mix at the end of the next frame, so a run of N steps after Play mixes
// N - 1 frames of sound, and the tests count from there. Output is read from a vector handed to
// SetCapture, which grows by 800 stereo frames a step. The decoding tests need no fixture: they
// load clips from files or memory and look at length, level and load state. The last test feeds
// the resampler directly.
constexpr int64_t kStep = 800; // samples in one 1/60 s frame at 48 kHz

// Interleaved stereo, so the buffer holds two floats for each frame. With the same value in every
// frame, the output level can be checked at whatever position the source has reached.
std::shared_ptr<AudioClip> Constant(float left, float right, int64_t frames) {
    std::vector<float> s(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        s[static_cast<size_t>(i) * 2] = left;
        s[static_cast<size_t>(i) * 2 + 1] = right;
    }
    return AudioClip::Create("constant", std::move(s));
}

// A single sample of value v at frame 0 of one channel, silence after it.
std::shared_ptr<AudioClip> Impulse(int channel, float v, int64_t frames) {
    std::vector<float> s(static_cast<size_t>(frames) * 2, 0.0f);
    // The channel number doubles as the index into frame 0, so it must be 0 (left) or 1 (right).
    s[static_cast<size_t>(channel)] = v;
    return AudioClip::Create("impulse", std::move(s));
}

using MbTest::ReadAllBytes;
using MbTest::Wav16;

class MixerTest : public MbTest::MixerFixture {};

TEST_F(MixerTest, PositionAfterNStepsIsNStepsOfSamples) {
    AudioSource &source = NewSource(Constant(0.1f, 0.1f, 48000 * 20));
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    Step(1); // the start is committed at the end of this frame
    EXPECT_EQ(source.timeSamples(), 0);
    // The counts add up to 668 steps, or 534400 samples (about 11.1 s), so the 20 s clip cannot
    // end during the test.
    for (int n : {1, 7, 60, 600}) {
        const int64_t before = source.timeSamples();
        Step(n);
        EXPECT_EQ(source.timeSamples() - before, n * kStep) << n << " steps";
    }
    EXPECT_NEAR(source.time(), static_cast<float>(668 * kStep) / 48000.0f, 1.0f / 48000.0f);
}

TEST_F(MixerTest, PauseAndUnpauseKeepThePosition) {
    AudioSource &source = NewSource(Constant(0.1f, 0.1f, 48000 * 20));
    source.Play();
    Step(31);
    const int64_t at = source.timeSamples();
    // The first of the 31 steps only commits the start, which leaves 30 * 800 = 24000 samples.
    ASSERT_EQ(at, 30 * kStep);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    Step(45);
    EXPECT_EQ(source.timeSamples(), at);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    Step(1);
    EXPECT_EQ(source.timeSamples(), at) << "resumes at the frame's end, from where it stood";
    Step(10);
    EXPECT_EQ(source.timeSamples(), at + 10 * kStep);
}

TEST_F(MixerTest, SourcesStartedInOneFrameStayOnTheSameSample) {
    std::vector<float> out;
    Engine::AudioSystem::SetCapture(&out);
    AudioSource &a = NewSource(Impulse(0, 0.5f, 48000));
    AudioSource &b = NewSource(Impulse(1, 0.25f, 48000));
    // Three silent frames are captured first, so the impulses are expected at a known place well
    // inside the recording and not at index 0.
    Step(3);
    a.Play();
    b.Play();
    Step(20);
    EXPECT_EQ(a.timeSamples(), b.timeSamples());
    // Both impulses come out of the mixer in the same output frame.
    int64_t left = -1, right = -1;
    // Walks the interleaved output frame by frame and keeps the first nonzero frame of each
    // channel. Each source sounds on one side only, so left stands for a and right for b.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        if (left < 0 && out[i] != 0.0f)
            left = static_cast<int64_t>(i / 2);
        if (right < 0 && out[i + 1] != 0.0f)
            right = static_cast<int64_t>(i / 2);
    }
    // Without this check two silent channels would both stay at -1 and pass as equal.
    ASSERT_GE(left, 0);
    EXPECT_EQ(left, right);
    // Three frames mixed before, plus the frame whose end committed the start.
    EXPECT_EQ(left, 4 * kStep);

    // Started a frame apart, they are a frame of samples apart.
    AudioSource &c = NewSource(Constant(0.1f, 0.1f, 48000));
    AudioSource &d = NewSource(Constant(0.1f, 0.1f, 48000));
    c.Play();
    Step(1);
    d.Play();
    Step(5);
    // c is committed in the single step and then mixes five frames (4000 samples); d spends the
    // first of those five on its own commit and mixes four (3200). The difference is 800.
    EXPECT_EQ(c.timeSamples() - d.timeSamples(), kStep);
}

TEST_F(MixerTest, VolumeMuteAndMasterVolumeScaleTheOutput) {
    std::vector<float> out;
    // Opposite signs on the two sides let the checks notice swapped channels or a lost sign.
    AudioSource &s = NewSource(Constant(0.5f, -0.5f, 48000 * 5));
    s.Play();
    Step(1);
    struct Case {
        float volume;
        bool mute;
        float master;
        float expected;
    };
    // The expected value is the clip's 0.5 times the source volume times the master volume, as in
    // 0.5 * 0.5 * 0.5 = 0.125 in the last row; mute brings it to zero.
    const Case cases[] = {{1.0f, false, 1.0f, 0.5f},
                          {0.5f, false, 1.0f, 0.25f},
                          {1.0f, true, 1.0f, 0.0f},
                          {0.5f, false, 0.5f, 0.125f}};
    for (const auto &c : cases) {
        s.volume = c.volume;
        s.mute = c.mute;
        Engine::AudioListener::volume = c.master;
        Step(1); // the new values reach the mixer at the end of the frame
        out.clear();
        // Capture is attached after the settling step and taken off after one more, so out holds
        // exactly one frame step mixed with the new values: 800 frames, 1600 floats.
        Engine::AudioSystem::SetCapture(&out);
        Step(1);
        Engine::AudioSystem::SetCapture(nullptr);
        ASSERT_EQ(out.size(), static_cast<size_t>(kStep) * 2);
        EXPECT_FLOAT_EQ(out[0], c.expected);
        EXPECT_FLOAT_EQ(out[1], -c.expected);
    }
}

TEST_F(MixerTest, GroupVolumesScaleOnlyTheirOwnSources) {
    std::vector<float> out;
    AudioSource &music = NewSource(Constant(0.4f, 0.4f, 48000 * 5));
    music.group = Engine::AudioGroup::Music;
    // No group is set here, and the cases expect such a source to follow effectsVolume.
    AudioSource &effect = NewSource(Constant(0.2f, 0.2f, 48000 * 5));
    struct Case {
        float musicVolume;
        float effectsVolume;
        float master;
        float expected;
    };
    // Both sources sound together, so the expected level is (0.4 * music + 0.2 * effects) *
    // master. In the fourth row that is 0.2 * 0.5 * 0.5 = 0.05. In the last row the clamped
    // volumes are 1 and 0, giving 0.4; unclamped they would give 0.8 - 0.2 = 0.6.
    const Case cases[] = {{1.0f, 1.0f, 1.0f, 0.6f},
                          {0.5f, 1.0f, 1.0f, 0.4f},
                          {1.0f, 0.0f, 1.0f, 0.4f},
                          {0.0f, 0.5f, 0.5f, 0.05f},
                          {2.0f, -1.0f, 1.0f, 0.4f}}; // out of range: clamped to 0..1
    music.Play();
    effect.Play();
    Step(1);
    for (const auto &c : cases) {
        Engine::AudioListener::musicVolume = c.musicVolume;
        Engine::AudioListener::effectsVolume = c.effectsVolume;
        Engine::AudioListener::volume = c.master;
        Step(1);
        out.clear();
        Engine::AudioSystem::SetCapture(&out);
        Step(1);
        Engine::AudioSystem::SetCapture(nullptr);
        ASSERT_FALSE(out.empty());
        EXPECT_FLOAT_EQ(out[0], c.expected) << c.musicVolume << " " << c.effectsVolume;
    }
    Engine::AudioListener::musicVolume = 1.0f;
    Engine::AudioListener::effectsVolume = 1.0f;
}

TEST_F(MixerTest, AClipThatEndsStopsPlayingAndALoopWraps) {
    AudioSource &once = NewSource(Constant(0.1f, 0.1f, 2000));
    AudioSource &looped = NewSource(Constant(0.1f, 0.1f, 2000));
    looped.loop = true;
    once.Play();
    looped.Play();
    Step(3); // 1600 samples mixed
    EXPECT_TRUE(once.isPlaying());
    Step(1); // 2400 > 2000
    EXPECT_FALSE(once.isPlaying());
    // A source that ran out goes back to position 0, while the looped one carries the excess over:
    // 2400 - 2000 = 400.
    EXPECT_EQ(once.timeSamples(), 0);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_EQ(looped.timeSamples(), 400);
}

TEST_F(MixerTest, SetTimeMovesThePlayPosition) {
    AudioSource &s = NewSource(Constant(0.1f, 0.1f, 48000 * 10));
    s.Play();
    Step(2);
    s.SetTime(2.5f);
    // The new position, 2.5 * 48000, is readable at once, before a step has run; the next step
    // goes on from it.
    EXPECT_EQ(s.timeSamples(), 120000);
    Step(1);
    EXPECT_EQ(s.timeSamples(), 120000 + kStep);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 0);
    EXPECT_NEAR(s.clip->length(), 10.0f, 1e-6);
}

TEST_F(MixerTest, ASourceWhoseDeviceStopsIsNotPlaying) {
    AudioSource &s = NewSource(Constant(0.1f, 0.1f, 48000 * 10));
    // With looping on, the clip cannot end by itself, so a false isPlaying can only come from the
    // stopped device.
    s.loop = true;
    s.Play();
    Step(5);
    ASSERT_TRUE(s.isPlaying());
    Engine::AudioSystem::StopDevice();
    EXPECT_FALSE(s.isPlaying());
    const int64_t at = s.timeSamples();
    Step(5);
    EXPECT_EQ(s.timeSamples(), at);
}

TEST_F(MixerTest, DeactivatingTheObjectStopsItsSource) {
    AudioSource &s = NewSource(Constant(0.1f, 0.1f, 48000 * 10));
    s.Play();
    Step(3);
    s.gameObject().SetActive(false);
    // Checked without a step in between: the source must stop within SetActive itself.
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(MixerTest, OneShotsPlayOverTheSourceAndGoAway) {
    std::vector<float> out;
    AudioSource &s = NewSource(Constant(0.25f, 0.25f, 48000));
    s.Play();
    s.PlayOneShot(Constant(0.5f, 0.5f, 1000));
    Step(1);
    Engine::AudioSystem::SetCapture(&out);
    Step(2);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    // The capture is 1600 frames long and the one-shot ends after 1000, so frame 1200 must hold
    // the source alone. The index is doubled because the samples are interleaved.
    EXPECT_FLOAT_EQ(out[1200 * 2], 0.25f);
    EXPECT_EQ(s.timeSamples(), 2 * kStep) << "the one-shot does not move the source";
}

TEST(AudioClipDecode, OggVorbisIsResampledTo48k) {
    auto clip = AudioClip::LoadNow(std::string(MB_TEST_DATA_DIR) + "/engine/tone44k.ogg");
    ASSERT_EQ(clip->loadState(), AudioDataLoadState::Loaded) << clip->error();
    // 0.25 s at 44.1 kHz becomes 12000 samples at 48 kHz.
    EXPECT_NEAR(static_cast<double>(clip->frameCount()), 12000.0, 2.0);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4);
    float peak = 0.0f;
    for (int64_t i = 0; i < clip->frameCount() * 2; ++i)
        peak = std::max(peak, std::fabs(clip->sample(static_cast<size_t>(i))));
    // Loose bounds that catch a silent decode or a wrong sample scale, not an exact level.
    EXPECT_GT(peak, 0.3f);
    EXPECT_LT(peak, 0.8f);
}

TEST(AudioClipDecode, LoaderThreadFinishesTheClip) {
    auto clip = AudioClip::Load(std::string(MB_TEST_DATA_DIR) + "/engine/tone44k.ogg");
    // The loader thread may or may not be done by now, so the test only rules out Unloaded, which
    // holds either way.
    EXPECT_NE(clip->loadState(), AudioDataLoadState::Unloaded);
    EXPECT_TRUE(clip->WaitUntilLoaded());
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4);
    auto bytes = ReadAllBytes(std::string(MB_TEST_DATA_DIR) + "/engine/tone44k.ogg");
    auto fromBytes = AudioClip::LoadFromMemory(bytes, "web.ogg");
    EXPECT_TRUE(fromBytes->WaitUntilLoaded());
    EXPECT_EQ(fromBytes->frameCount(), clip->frameCount());
}

TEST(AudioClipDecode, MonoWavBecomesStereoAt48k) {
    std::vector<int16_t> mono(2400);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<int16_t>(i < 1200 ? 16384 : -16384);
    auto clip = AudioClip::LoadFromMemoryNow(Wav16(24000, 1, mono), "mono.wav");
    ASSERT_TRUE(clip->isLoaded()) << clip->error();
    // 2400 mono frames at 24 kHz last 0.1 s, which is 4800 frames at 48 kHz.
    EXPECT_EQ(clip->frameCount(), 4800);
    // Samples 200 and 201 are the left and right of frame 100, so both must carry the mono value,
    // 16384 / 32768 = 0.5. Frame 4000 lies in the negative half. Both places are far from the jump
    // at frame 2400, where a resampling filter would blur the level.
    EXPECT_NEAR(clip->sample(200), 0.5f, 1e-3);
    EXPECT_NEAR(clip->sample(201), 0.5f, 1e-3);
    EXPECT_NEAR(clip->sample(2 * 4000), -0.5f, 1e-3);
}

TEST(AudioClipDecode, BrokenFilesFailWithAnErrorLine) {
    auto ogg = ReadAllBytes(std::string(MB_TEST_DATA_DIR) + "/engine/tone44k.ogg");
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"cut ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)},
        {"wav header only",
         std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
    };
    for (const auto &c : cases) {
        // A fresh capture for each case, so that a line logged for an earlier file cannot satisfy
        // the check for this one.
        Engine::Log::Capture capture;
        auto clip = AudioClip::LoadFromMemoryNow(c.bytes, c.name);
        EXPECT_EQ(clip->loadState(), AudioDataLoadState::Failed) << c.name;
        EXPECT_TRUE(capture.Contains(c.name)) << c.name;
        EXPECT_EQ(clip->length(), 0.0f);
    }
    Engine::Log::Capture capture;
    auto missing = AudioClip::LoadNow("/nonexistent/Inst.ogg");
    EXPECT_EQ(missing->loadState(), AudioDataLoadState::Failed);
    EXPECT_TRUE(capture.Contains("/nonexistent/Inst.ogg"));
}

// A known sine resampled from the rates sound files come in keeps its pitch, its level
// (within 0.1 dB) and its length at the mixer's 48 kHz.
TEST(AudioResample, SineKeepsFrequencyAndLevel) {
    struct Case {
        int rate;
        double hz;
    };
    const Case cases[] = {
        {44100, 1000.0}, {22050, 440.0}, {32000, 3000.0}, {96000, 5000.0}, {44100, 12000.0}};
    constexpr double kPi = 3.14159265358979323846;
    for (const Case &c : cases) {
        const size_t inFrames = static_cast<size_t>(c.rate); // one second
        // The channels get different amplitudes, so mixing or swapping them would show up in the
        // level check.
        std::vector<float> in(inFrames * 2);
        for (size_t i = 0; i < inFrames; ++i) {
            const double t = static_cast<double>(i) / c.rate;
            in[i * 2] = static_cast<float>(0.5 * std::sin(2 * kPi * c.hz * t));
            in[i * 2 + 1] = static_cast<float>(0.25 * std::sin(2 * kPi * c.hz * t));
        }
        const auto out = Engine::Platform::ResampleStereoTo48k(in, c.rate);
        ASSERT_NEAR(static_cast<double>(out.size()) / 2, 48000.0, 48.0) << c.rate;
        // Away from the two ends, where the filter starts and stops.
        const size_t from = 4800, to = 43200;
        for (int ch = 0; ch < 2; ++ch) {
            const double amplitude = ch == 0 ? 0.5 : 0.25;
            double sumSquares = 0;
            double firstCross = -1, lastCross = -1;
            int crossings = 0;
            for (size_t i = from; i < to; ++i) {
                const double a = out[i * 2 + ch], b = out[(i + 1) * 2 + ch];
                sumSquares += a * a;
                if (a < 0 && b >= 0) {
                    // A rising zero crossing is placed between two samples by a straight line: a =
                    // -0.1 and b = 0.3 put it at i + 0.25. The error is less than one sample at
                    // each crossing, which is small against the long span between the first and
                    // the last.
                    const double at = static_cast<double>(i) + (-a) / (b - a);
                    if (firstCross < 0)
                        firstCross = at;
                    lastCross = at;
                    ++crossings;
                }
            }
            // Also keeps the division below from a zero span, which a single crossing would give.
            ASSERT_GT(crossings, 10) << c.rate;
            // N crossings enclose N - 1 cycles. At 1000 Hz, 800 crossings would span 799 * 48 =
            // 38352 samples, or 0.799 s, and 799 / 0.799 gives 1000 Hz.
            const double hz = (crossings - 1) / ((lastCross - firstCross) / 48000.0);
            EXPECT_NEAR(hz, c.hz, c.hz * 1e-4) << c.rate << " Hz in, channel " << ch;
            const double rms = std::sqrt(sumSquares / static_cast<double>(to - from));
            // A sine's RMS is its amplitude over the square root of 2, so an unchanged level gives
            // 0 dB; the 0.1 dB allowed is a little over 1 % in amplitude.
            const double db = 20 * std::log10(rms / (amplitude / std::sqrt(2.0)));
            EXPECT_NEAR(db, 0.0, 0.1) << c.rate << " Hz in, " << c.hz << " Hz, channel " << ch;
        }
    }
}

} // namespace
