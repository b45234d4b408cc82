// The clock of what the listener has heard, fed by a fake sound card.
#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace Engine {
namespace {

constexpr int kRate = 48000;
constexpr int64_t kTicks = 1'000'000; // microsecond ticks
constexpr double kFramesPerTick = static_cast<double>(kRate) / kTicks;

// A sound card whose converter plays 48 kHz without pause from tick `start`, and whose
// thread takes blocks of `block` frames whenever it wakes, topping its buffer up to
// `capacity`; it wakes at uneven moments (bursts of several blocks, then a gap).
struct BurstyDevice {
    int64_t start = 0;
    int64_t capacity = 2048;
    int block = 512;
    int64_t mixed = 0;
    std::mt19937 rng{7};

    double PlayedAt(int64_t t) const {
        return std::max(0.0, static_cast<double>(t - start) * kFramesPerTick);
    }
    // Wakes at t: takes blocks until the buffer is full again; reports each.
    void Wake(int64_t t, AudioClock &clock, AudioMixer *mixer = nullptr) {
        while (static_cast<double>(mixed + block) - PlayedAt(t) <= static_cast<double>(capacity)) {
            std::vector<float> out(static_cast<size_t>(block) * 2);
            if (mixer != nullptr) {
                mixer->Mix(out.data(), block);
            }
            mixed += block;
            // The blocks of one burst are taken a few microseconds apart.
            t += 20;
            clock.OnBlockMixed(t, mixed);
        }
    }
    int64_t NextWake(int64_t t) {
        std::uniform_int_distribution<int64_t> gap(3'000, 30'000); // 3 to 30 ms
        return t + gap(rng);
    }
};

TEST(AudioClockTest, FollowsABurstyDeviceWithoutRunningBackwards) {
    AudioClock clock(kRate, kTicks);
    clock.SetLatencyFrames(2048);
    BurstyDevice device;
    int64_t wake = 0;
    double last = -1.0;
    double worstMs = 0.0;
    // Ten seconds, read every 250 microseconds, as a frame loop and presses would.
    for (int64_t t = 0; t <= 10 * kTicks; t += 250) {
        while (wake <= t) {
            device.Wake(wake, clock);
            wake = device.NextWake(wake);
        }
        const double heard = clock.FramesHeardAt(t);
        ASSERT_GE(heard, last) << "ran backwards at " << t << " us";
        last = heard;
        if (t > kTicks / 2) {
            worstMs = std::max(worstMs, std::fabs(heard - device.PlayedAt(t)) * 1000.0 / kRate);
        }
    }
    // A buffer refilled in bursts of up to 43 ms is somewhere between full and nearly
    // empty when it reports: the clock stays within that of what was really played.
    EXPECT_LT(worstMs, 45.0);
    EXPECT_GT(last, 9.9 * kRate);
}

TEST(AudioClockTest, SteadyReportsAreFollowedExactlyAndSmoothlyInBetween) {
    AudioClock clock(kRate, kTicks);
    clock.SetLatencyFrames(1024);
    // Reports every 10 ms that say exactly where the listener is.
    const double truthAt0 = 5000.0;
    auto truth = [&](int64_t t) { return truthAt0 + static_cast<double>(t) * kFramesPerTick; };
    double worst = 0.0;
    for (int64_t t = 0; t < 2 * kTicks; t += 1000) {
        if (t % 10'000 == 0) {
            clock.OnBlockMixed(t, static_cast<int64_t>(std::llround(truth(t))) + 1024);
        }
        worst = std::max(worst, std::fabs(clock.FramesHeardAt(t) - truth(t)));
    }
    EXPECT_LT(worst, 1.0); // under one sample
}

TEST(AudioClockTest, AStalledDeviceHoldsTheClockNearItsLastReport) {
    AudioClock clock(kRate, kTicks);
    clock.SetLatencyFrames(1024);
    int64_t mixed = 0;
    int64_t t = 0;
    for (; t < kTicks; t += 10'000) {
        mixed = 1024 + t * kRate / kTicks;
        clock.OnBlockMixed(t, mixed);
        clock.FramesHeardAt(t);
    }
    // No report for half a second: the clock goes no further than a little past the
    // last report.
    double last = 0.0;
    const double lastReport = static_cast<double>(mixed - 1024);
    for (int64_t u = t; u < t + kTicks / 2; u += 1000) {
        const double heard = clock.FramesHeardAt(u);
        EXPECT_LE(heard, lastReport + AudioClock::kHoldAfterMs * kRate / 1000);
        EXPECT_GE(heard, last);
        last = heard;
    }
    // The device resumes from where it stopped; the clock waits for it, then follows.
    const int64_t resumed = t + kTicks / 2;
    for (int64_t u = resumed; u < resumed + kTicks; u += 1000) {
        if ((u - resumed) % 10'000 == 0) {
            mixed += 480;
            clock.OnBlockMixed(u, mixed);
        }
        const double heard = clock.FramesHeardAt(u);
        EXPECT_GE(heard, last) << u;
        last = heard;
    }
    EXPECT_NEAR(last, static_cast<double>(mixed - 1024), 0.01 * kRate);
}

TEST(AudioClockTest, APressStampedEarlierReadsTheClockOfItsOwnMoment) {
    AudioClock clock(kRate, kTicks);
    for (int64_t t = 0; t <= 100'000; t += 10'000) {
        clock.OnBlockMixed(t, t * kRate / kTicks);
        clock.FramesHeardAt(t);
    }
    // Read after 100 ms for a moment 7 ms before.
    EXPECT_NEAR(clock.FramesHeardAt(93'000), 93.0 * kRate / 1000, 1.0);
}

TEST(AudioClockTest, AVoiceIsHeardFromItsRunAndHoldsWherePausingLeftIt) {
    AudioMixer mixer;
    AudioClock clock(kRate, kTicks);
    clock.SetLatencyFrames(1024);
    std::vector<float> samples(static_cast<size_t>(kRate) * 2 * 4, 0.1f);
    auto voice = mixer.CreateVoice();
    mixer.SetClip(*voice, AudioClip::Create("tone", std::move(samples)));
    BurstyDevice device;
    device.capacity = 1024;
    device.block = 256;
    // The device runs for 100 ms before the voice starts.
    int64_t t = 0;
    auto run = [&](int64_t until) {
        for (; t < until; t += 1000) {
            device.Wake(t, clock, &mixer);
        }
    };
    run(100'000);
    mixer.QueueStart(*voice, 0);
    mixer.CommitStarts();
    const double startStream = static_cast<double>(device.mixed);
    // Nothing of the voice is heard before its first block plays out of the buffer.
    EXPECT_EQ(mixer.HeardPosition(*voice, clock.FramesHeardAt(t)), 0.0);
    run(600'000);
    const double heard = mixer.HeardPosition(*voice, clock.FramesHeardAt(t));
    EXPECT_NEAR(heard, clock.FramesHeardAt(t) - startStream, 1.0);
    EXPECT_NEAR(heard, 0.5 * kRate - 1024, 0.01 * kRate);
    // Paused: what was mixed plays out, then the position stands.
    mixer.Halt(*voice);
    const auto stoppedAt = static_cast<double>(voice->position.load());
    run(900'000);
    EXPECT_EQ(mixer.HeardPosition(*voice, clock.FramesHeardAt(t)), stoppedAt);
    // Resumed: the position stays where it stood until the new samples are heard.
    mixer.QueueStart(*voice, voice->position.load());
    mixer.CommitStarts();
    double last = stoppedAt;
    for (const int64_t until = t + 200'000; t < until; t += 1000) {
        device.Wake(t, clock, &mixer);
        const double now = mixer.HeardPosition(*voice, clock.FramesHeardAt(t));
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_NEAR(last, stoppedAt + 0.2 * kRate - 1024, 0.01 * kRate);
}

} // namespace
} // namespace Engine
