// Playing at another speed with the pitch kept: the pitch, the time line, seeks, two tracks
// side by side, and a voice's clip position on the manual backend.
#include "common/EngineFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/StretchedPlayback.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::StretchedPlayback;

constexpr int kRate = 48000;

std::shared_ptr<AudioClip> Sine(double hz, double seconds) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(
            0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
        s[i * 2] = v;
        s[i * 2 + 1] = v;
    }
    return AudioClip::Create("sine", std::move(s));
}

// Silence (or a quiet hum when `hum` is set) with a 20 ms burst of 2 kHz at every second.
std::shared_ptr<AudioClip> Bursts(double seconds, bool hum) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = hum ? 0.02 * std::sin(2.0 * std::numbers::pi * 110.0 * t) : 0.0;
        const double inSecond = t - std::floor(t);
        if (t >= 1.0 && inSecond < 0.020) {
            v += 0.6 * std::sin(2.0 * std::numbers::pi * 2000.0 * t);
        }
        s[i * 2] = static_cast<float>(v);
        s[i * 2 + 1] = static_cast<float>(v);
    }
    return AudioClip::Create("bursts", std::move(s));
}

// Renders `frames` output frames in blocks of `block`, as the mixer would; left channel.
std::vector<float> Render(StretchedPlayback &p, const AudioClip &clip, size_t frames, int block) {
    std::vector<float> out(frames * 2, 0.0f);
    size_t done = 0;
    while (done < frames) {
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), frames - done));
        p.Render(clip, out.data() + done * 2, n, 1.0f);
        done += static_cast<size_t>(n);
    }
    std::vector<float> left(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = out[i * 2];
    }
    return left;
}

// Frequency from the upward zero crossings of the middle half.
double Frequency(const std::vector<float> &x) {
    const size_t from = x.size() / 4;
    const size_t to = x.size() * 3 / 4;
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) {
                first = at;
            } else {
                ++crossings;
            }
            last = at;
        }
    }
    return crossings > 0 ? crossings * kRate / (last - first) : 0.0;
}

// The output frames at which the bursts begin: where a 2 ms window's energy first passes
// half of the burst's, after a quiet stretch.
std::vector<double> Onsets(const std::vector<float> &x) {
    std::vector<double> onsets;
    constexpr size_t kWin = 96;
    size_t quietUntil = 0;
    for (size_t i = kWin; i < x.size(); ++i) {
        if (i < quietUntil) {
            continue;
        }
        double e = 0.0;
        for (size_t k = i - kWin; k < i; ++k) {
            e += static_cast<double>(x[k]) * x[k];
        }
        if (e / kWin > 0.5 * 0.18 * 0.5) {
            onsets.push_back(static_cast<double>(i - kWin / 2));
            quietUntil = i + static_cast<size_t>(0.3 * kRate);
        }
    }
    return onsets;
}

class StretchTest : public ::testing::TestWithParam<double> {};

TEST_P(StretchTest, KeepsThePitch) {
    const double rate = GetParam();
    auto clip = Sine(440.0, 3.0);
    StretchedPlayback p(rate);
    const auto out = Render(p, *clip, static_cast<size_t>(2.0 * kRate / rate), 512);
    EXPECT_NEAR(Frequency(out), 440.0, 440.0 * 0.005) << "rate " << rate;
}

TEST_P(StretchTest, OutputFrameKSoundsLikeClipFrameKTimesRate) {
    const double rate = GetParam();
    auto clip = Bursts(9.0, false);
    StretchedPlayback p(rate);
    const auto out = Render(p, *clip, static_cast<size_t>(8.5 * kRate / rate), 800);
    const auto onsets = Onsets(out);
    ASSERT_EQ(onsets.size(), 8U) << "rate " << rate;
    for (size_t i = 0; i < onsets.size(); ++i) {
        const double expected = static_cast<double>(i + 1) * kRate / rate;
        // Within 4 ms of song time (a stretched onset is smeared over the stretcher's
        // window), at the first burst and at the last alike.
        EXPECT_NEAR(onsets[i] * rate, expected * rate, 0.004 * kRate)
            << "burst " << i + 1 << " at rate " << rate;
    }
    // No drift: the last burst is as far off the line as the first, within a millisecond.
    const double firstOff = onsets.front() * rate - 1.0 * kRate;
    const double lastOff = onsets.back() * rate - 8.0 * kRate;
    EXPECT_NEAR(lastOff, firstOff, 0.001 * kRate) << "rate " << rate;
}

TEST_P(StretchTest, ASeekStartsOnTheSameLine) {
    const double rate = GetParam();
    auto clip = Bursts(9.0, false);
    StretchedPlayback p(rate);
    Render(p, *clip, 20000, 512);
    p.Seek(static_cast<int64_t>(4.5 * kRate));
    const auto out = Render(p, *clip, static_cast<size_t>(2.0 * kRate / rate), 512);
    const auto onsets = Onsets(out);
    ASSERT_GE(onsets.size(), 1U);
    EXPECT_NEAR(onsets[0] * rate, 0.5 * kRate, 0.004 * kRate) << "rate " << rate;
}

TEST_P(StretchTest, TwoTracksStayTogether) {
    // The instrumental and the voices of a song: different sound, the same beats.
    const double rate = GetParam();
    auto a = Bursts(7.0, false);
    auto b = Bursts(7.0, true);
    StretchedPlayback pa(rate);
    StretchedPlayback pb(rate);
    const size_t frames = static_cast<size_t>(6.5 * kRate / rate);
    const auto oa = Onsets(Render(pa, *a, frames, 512));
    const auto ob = Onsets(Render(pb, *b, frames, 512));
    ASSERT_EQ(oa.size(), ob.size());
    ASSERT_EQ(oa.size(), 6U);
    for (size_t i = 0; i < oa.size(); ++i) {
        EXPECT_NEAR(oa[i], ob[i], 0.001 * kRate) << "burst " << i + 1;
    }
}

// The feeding thread stretches ahead into the ring: rendered after waiting for it each time,
// or straight away (mostly stretched by Render itself), in other blocks, the same frames.
TEST_P(StretchTest, FramesStretchedAheadAreTheSameAsStretchedInPlace) {
    const double rate = GetParam();
    auto clip = Bursts(4.0, true);
    constexpr size_t kFrames = 512 * 180;
    StretchedPlayback fed(rate);
    std::vector<float> a(kFrames * 2, 0.0f);
    for (size_t done = 0; done < kFrames; done += 512) {
        fed.Render(*clip, a.data() + done * 2, 512, 1.0f);
        // The render woke the feeding thread: wait (a bounded while) for it to top the ring up.
        for (int spin = 0; spin < 1000000 && fed.ahead() < 1024; ++spin)
            std::this_thread::yield();
        ASSERT_GE(fed.ahead(), 1024) << "the feeding thread stretched nothing ahead";
    }
    StretchedPlayback inPlace(rate);
    const std::vector<float> b = Render(inPlace, *clip, kFrames, 700);
    for (size_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(a[i * 2], b[i]) << "frame " << i << " at rate " << rate;
    // After a seek the ring starts again from the new place. (Sped up, Rubber Band's reset
    // keeps a trace of what it stretched before, which differs by the frames stretched ahead:
    // there the seek is checked by its onsets, in ASeekStartsOnTheSameLine.)
    if (rate < 1.0) {
        fed.Seek(48000);
        inPlace.Seek(48000);
        std::vector<float> c(4800 * 2, 0.0f), d(4800 * 2, 0.0f);
        fed.Render(*clip, c.data(), 4800, 1.0f);
        inPlace.Render(*clip, d.data(), 4800, 1.0f);
        EXPECT_TRUE(c == d) << "rate " << rate;
    }
}

// A clip whose sides are the same (a song's voices) is stretched as one channel: exactly the
// frames stretching both sides gives, on both sides. The mixer picks that for such clips
// only, and follows a change of clip.
TEST_P(StretchTest, AClipWithTheSameSidesIsStretchedAsOneChannel) {
    const double rate = GetParam();
    auto same = Bursts(3.0, true);
    ASSERT_TRUE(same->mono());
    StretchedPlayback one(rate, 1);
    StretchedPlayback two(rate, 2);
    EXPECT_EQ(one.channels(), 1);
    std::vector<float> a(48000 * 2, 0.0f), b(48000 * 2, 0.0f);
    for (int done = 0; done < 48000; done += 480) {
        one.Render(*same, a.data() + done * 2, 480, 1.0f);
        two.Render(*same, b.data() + done * 2, 480, 1.0f);
    }
    EXPECT_TRUE(a == b) << "rate " << rate;

    std::vector<float> sides(same->frameCount() * 2, 0.0f);
    for (size_t i = 0; i < sides.size() / 2; ++i)
        sides[i * 2] = same->sample(i * 2); // the right side silent
    auto apart = AudioClip::Create("apart", std::move(sides));
    EXPECT_FALSE(apart->mono());
    Engine::AudioMixer mixer;
    auto voice = mixer.CreateVoice();
    mixer.SetClip(*voice, same);
    mixer.SetRate(*voice, rate);
    ASSERT_NE(voice->stretch, nullptr);
    EXPECT_EQ(voice->stretch->channels(), 1);
    mixer.SetClip(*voice, apart);
    mixer.SetRate(*voice, rate);
    EXPECT_EQ(voice->stretch->channels(), 2);
    // Both sides stretched: the right one stays silent (from just before the first burst).
    mixer.QueueStart(*voice, kRate * 9 / 10);
    mixer.CommitStarts();
    std::vector<float> out(48000 * 2, 0.0f);
    for (int done = 0; done < 48000; done += 480)
        mixer.Mix(out.data() + done * 2, 480);
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        left = std::max(left, std::fabs(out[i * 2]));
        right = std::max(right, std::fabs(out[i * 2 + 1]));
    }
    EXPECT_GT(left, 0.3f);
    EXPECT_EQ(right, 0.0f);
}

// One stretched voice of a mixer of its own, started (again) at a clip frame as the game
// starts a track or sends a loop back.
struct StretchedVoice {
    StretchedVoice(std::shared_ptr<AudioClip> clip, double rate) {
        mixer.SetClip(*voice, std::move(clip));
        mixer.SetRate(*voice, rate);
    }
    void StartAt(int64_t from) {
        mixer.Halt(*voice);
        mixer.SetPosition(*voice, from);
        mixer.QueueStart(*voice, from);
        mixer.CommitStarts();
    }
    Engine::AudioMixer mixer;
    std::shared_ptr<Engine::AudioVoice> voice = mixer.CreateVoice();
};

// A start or a seek (a loop going back) is stretched on the feeding thread from the moment
// it is committed: when the mixer comes to it the frames are there, and they are the frames
// stretching in place gives. (A stretcher's reset keeps a trace of what it stretched before,
// and what it stretched ahead depends on when the feeding thread ran: after a seek the
// frames are a fresh stretcher's to within that trace, mostly below 1e-6 and up to a few
// hundredths for a moment, against a seek gone elsewhere's whole burst.)
TEST_P(StretchTest, AStartOrASeekIsStretchedAheadBeforeItIsMixed) {
    const double rate = GetParam();
    auto clip = Bursts(4.0, true);
    StretchedVoice played(clip, rate);
    Engine::AudioMixer &mixer = played.mixer;
    const auto &voice = played.voice;
    ASSERT_NE(voice->stretch, nullptr);
    bool first = true;
    for (int64_t from : {int64_t{kRate * 9 / 10}, int64_t{kRate * 2}, int64_t{kRate * 9 / 10}}) {
        played.StartAt(from);
        for (int spin = 0; spin < 5000000 && mixer.StretchedAhead(*voice) < 2048; ++spin)
            std::this_thread::yield();
        ASSERT_GE(mixer.StretchedAhead(*voice), 2048) << "nothing was stretched ahead";
        const int64_t inPlace = voice->stretch->framesStretchedInPlace();
        std::vector<float> mixed(1536 * 2, 0.0f);
        for (int done = 0; done < 1536; done += 512)
            mixer.Mix(mixed.data() + done * 2, 512);
        EXPECT_EQ(voice->stretch->framesStretchedInPlace(), inPlace) << "from " << from;
        StretchedPlayback here(rate, voice->stretch->channels());
        here.Seek(from);
        std::vector<float> stretched(1536 * 2, 0.0f);
        here.Render(*clip, stretched.data(), 1536, 1.0f);
        if (first) {
            EXPECT_TRUE(mixed == stretched) << "from " << from << " at rate " << rate;
        } else {
            float worst = 0.0f;
            for (size_t i = 0; i < mixed.size(); ++i)
                worst = std::max(worst, std::fabs(mixed[i] - stretched[i]));
            EXPECT_LE(worst, 0.1f) << "from " << from << " at rate " << rate;
        }
        first = false;
    }
}

// A practice loop's start is kept: played from there once, the first frames stretched are
// kept, and every seek back there has them in the ring at once (nothing to stretch on the
// mixing thread however soon it mixes), then goes on with the stretcher started again
// behind them: the frames the first pass had (within the trace a reset keeps, see above).
TEST_P(StretchTest, ALoopsStartIsKeptAndPlaysAtOnce) {
    const double rate = GetParam();
    StretchedVoice played(Bursts(4.0, true), rate);
    Engine::AudioMixer &mixer = played.mixer;
    const auto &voice = played.voice;
    const int64_t from = kRate * 9 / 10;
    mixer.KeepReady(*voice, from);
    constexpr int kKept = StretchedPlayback::kKeptFrames;
    constexpr int kFrames = 3 * kKept;
    const auto loop = [&](int64_t &inPlace) {
        played.StartAt(from);
        const int64_t before = voice->stretch->framesStretchedInPlace();
        std::vector<float> out(kFrames * 2, 0.0f);
        for (int done = 0; done < kFrames; done += 512) {
            mixer.Mix(out.data() + done * 2, 512);
            if (done + 512 == kKept)
                inPlace = voice->stretch->framesStretchedInPlace() - before;
        }
        return out;
    };
    int64_t inPlace = 0;
    const std::vector<float> first = loop(inPlace);
    for (int again = 0; again < 2; ++again) {
        const std::vector<float> next = loop(inPlace);
        EXPECT_EQ(inPlace, 0) << "loop " << again << " at rate " << rate;
        EXPECT_TRUE(std::equal(first.begin(), first.begin() + kKept * 2, next.begin()))
            << "loop " << again << " at rate " << rate;
        float worst = 0.0f;
        for (size_t i = kKept * 2; i < first.size(); ++i)
            worst = std::max(worst, std::fabs(first[i] - next[i]));
        EXPECT_LE(worst, 0.1f) << "loop " << again << " at rate " << rate;
    }
}

// A voice given another clip and sent back to its kept place plays the new clip there: the
// start kept from the old clip is not put in the ring.
TEST_P(StretchTest, AKeptStartIsNotPlayedForAnotherClip) {
    const double rate = GetParam();
    StretchedVoice played(Bursts(4.0, true), rate);
    Engine::AudioMixer &mixer = played.mixer;
    const auto &voice = played.voice;
    const int64_t from = kRate * 9 / 10;
    mixer.KeepReady(*voice, from);
    constexpr int kKept = StretchedPlayback::kKeptFrames;
    std::vector<float> out(kKept * 2, 0.0f);
    played.StartAt(from);
    for (int done = 0; done < kKept; done += 512)
        mixer.Mix(out.data() + done * 2, 512);
    ASSERT_GT(*std::max_element(out.begin(), out.end()), 0.01f) << "the old clip's hum is heard";
    mixer.SetClip(*voice, AudioClip::Create("silence", std::vector<float>(4 * kRate * 2, 0.0f)));
    mixer.SetRate(*voice, rate);
    played.StartAt(from);
    std::fill(out.begin(), out.end(), 0.0f);
    for (int done = 0; done < kKept; done += 512)
        mixer.Mix(out.data() + done * 2, 512);
    float loudest = 0.0f;
    for (float v : out)
        loudest = std::max(loudest, std::fabs(v));
    EXPECT_LT(loudest, 1e-4f) << "at rate " << rate;
}

INSTANTIATE_TEST_SUITE_P(Rates, StretchTest, ::testing::Values(0.5, 0.75, 1.25, 1.5));

class StretchedSourceTest : public MbTest::EngineFixture {};

TEST_F(StretchedSourceTest, TheClipPositionRunsAtTheRate) {
    Engine::GameObject &go = Engine::CreateObject("music");
    auto &src = go.AddComponent<Engine::AudioSource>();
    src.clip = Sine(440.0, 10.0);
    src.rate = 0.75;
    src.Play();
    Step(1); // starts at the end of the frame
    EXPECT_DOUBLE_EQ(src.playbackRate(), 0.75);
    const int64_t startTicks = Engine::Clock::Ticks();
    Step(60);
    // One second of real time is 0.75 s of the clip.
    EXPECT_NEAR(src.time(), 0.75, 1.0 / kRate * 2);
    const int64_t now = Engine::Clock::Ticks();
    const double heard = src.HeardSamplesAt(now);
    EXPECT_NEAR(heard, 0.75 * kRate, 2.0);
    // The other way round: when a clip sample is heard.
    const auto when = src.TicksWhenHeard(static_cast<int64_t>(0.375 * kRate));
    ASSERT_TRUE(when.has_value());
    EXPECT_NEAR(static_cast<double>(*when - startTicks) /
                    static_cast<double>(Engine::Clock::Frequency()),
                0.5, 0.001);
    // A seek goes on at the rate from the new place.
    src.SetTime(5.0f);
    Step(60);
    EXPECT_NEAR(src.time(), 5.75, 0.001);
    // Back to 1: the clip's own samples again, at real time.
    src.rate = 1.0;
    Step(1);
    const float before = src.time();
    Step(60);
    EXPECT_NEAR(src.time() - before, 1.0, 0.001);
}

TEST_F(StretchedSourceTest, TwoTracksStartAndSeekTogether) {
    // The instrumental and the voices of a practice run: started in one frame, moved back to
    // the loop's start in one frame, they read the same place at every moment.
    auto &inst = Engine::CreateObject("inst").AddComponent<Engine::AudioSource>();
    auto &voices = Engine::CreateObject("voices").AddComponent<Engine::AudioSource>();
    inst.clip = Bursts(8.0, false);
    voices.clip = Bursts(6.0, true);
    for (Engine::AudioSource *s : {&inst, &voices}) {
        s->rate = 0.5;
        s->SetTime(2.0f);
        s->Play();
    }
    Step(1);
    for (int frame = 0; frame < 90; ++frame) {
        Step(1);
        const int64_t now = Engine::Clock::Ticks();
        ASSERT_DOUBLE_EQ(inst.HeardSamplesAt(now), voices.HeardSamplesAt(now)) << frame;
    }
    EXPECT_NEAR(inst.time(), 2.0 + 90.0 / 60.0 * 0.5, 0.001);
    for (Engine::AudioSource *s : {&inst, &voices}) {
        s->Pause();
        s->SetTime(2.0f);
        s->UnPause();
    }
    Step(2); // started at the end of the first, mixed from the second
    const auto a = inst.TicksWhenHeard(static_cast<int64_t>(2.5 * kRate));
    const auto b = voices.TicksWhenHeard(static_cast<int64_t>(2.5 * kRate));
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(*a, *b);
    for (int frame = 0; frame < 29; ++frame) {
        Step(1);
        const int64_t now = Engine::Clock::Ticks();
        ASSERT_DOUBLE_EQ(inst.HeardSamplesAt(now), voices.HeardSamplesAt(now)) << frame;
    }
    EXPECT_NEAR(inst.time(), 2.0 + 30.0 / 60.0 * 0.5, 0.001);
}

} // namespace
