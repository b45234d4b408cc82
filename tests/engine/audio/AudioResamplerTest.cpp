// The resampler on its own: the same output however the input is cut, a part converted apart
// fits its place in the whole, awkward rates keep time too, and what the output cannot hold is
// filtered out rather than folded back into the sound.
#include "engine/platform/AudioResampler.h"

#include "AudioSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Engine::Platform::AudioResampler;

std::vector<float> Whole(int rate, int channels, const std::vector<float> &in) {
    AudioResampler r(rate, channels);
    std::vector<float> out;
    r.Put(in.data(), in.size() / static_cast<size_t>(channels), out);
    r.Finish(out);
    return out;
}

// A little hiss over a chord: every sample different.
std::vector<float> Music(int rate, int channels, double seconds) {
    std::vector<float> s = MbTest::Tone(rate, channels, seconds, 440.0);
    uint32_t noise = 7;
    for (size_t i = 0; i < s.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        s[i] += 0.1f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
    return s;
}

TEST(AudioResampler, TheOutputIsTheSameHoweverTheInputIsCut) {
    for (int channels : {1, 2}) {
        const std::vector<float> in = Music(44100, channels, 3.0);
        const std::vector<float> whole = Whole(44100, channels, in);
        ASSERT_EQ(whole.size() / 2,
                  static_cast<size_t>(AudioResampler::OutputLength(3 * 44100, 44100)));
        for (size_t cut : {size_t{1}, size_t{7}, size_t{128}, size_t{1021}, size_t{44100}}) {
            AudioResampler r(44100, channels);
            std::vector<float> out;
            const size_t frames = in.size() / static_cast<size_t>(channels);
            for (size_t at = 0; at < frames; at += cut)
                r.Put(in.data() + at * static_cast<size_t>(channels), std::min(cut, frames - at),
                      out);
            r.Finish(out);
            EXPECT_TRUE(out == whole) << channels << " channels, pieces of " << cut;
        }
    }
}

// Frames [a, b) converted with reach() of input either side are the whole conversion's.
TEST(AudioResampler, APartConvertedApartFitsItsPlaceInTheWhole) {
    for (int rate : {44100, 22050, 96000, 88200, 8000}) {
        const std::vector<float> in = Music(rate, 2, 2.0);
        const auto frames = static_cast<int64_t>(in.size() / 2);
        const std::vector<float> whole = Whole(rate, 2, in);
        for (int64_t a : {int64_t{1}, frames / 3, frames / 2 + 1}) {
            const int64_t b = std::min(frames, a + frames / 4);
            AudioResampler r(rate, 2);
            const int64_t from = std::max<int64_t>(0, a - r.reach());
            const int64_t to = std::min(frames, b + r.reach());
            const int64_t outFirst = AudioResampler::FirstOutputAt(a, rate);
            const int64_t outEnd = AudioResampler::FirstOutputAt(b, rate);
            r.Begin(from, outFirst, outEnd);
            std::vector<float> part;
            r.Put(in.data() + from * 2, static_cast<size_t>(to - from), part);
            if (to == frames)
                r.Finish(part);
            ASSERT_EQ(static_cast<int64_t>(part.size() / 2), outEnd - outFirst)
                << rate << " at " << a;
            EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + outFirst * 2))
                << rate << " Hz, input frames " << a << " to " << b;
        }
    }
}

// Rates that share little with 48 kHz use fewer filter rows than phases: still on time.
TEST(AudioResampler, AwkwardRatesKeepTime) {
    for (int rate : {44056, 37799, 11111}) {
        const std::vector<float> in = MbTest::Tone(rate, 1, 20.0, 1000.0);
        const std::vector<float> out = Whole(rate, 1, in);
        EXPECT_EQ(static_cast<int64_t>(out.size() / 2),
                  AudioResampler::OutputLength(static_cast<int64_t>(in.size()), rate));
        const auto fit =
            MbTest::FitTone([&](size_t n) { return out[n * 2]; }, out.size() / 2, 1000.0);
        EXPECT_NEAR(fit.ppm, 0.0, 1.0) << rate;
        EXPECT_NEAR(fit.endSamples, 0.0, 1.0) << rate;
    }
}

// From 96 kHz, a 30 kHz tone (above what 48 kHz can hold) is filtered out instead of folding
// back as 18 kHz; a 15 kHz tone passes at its level.
TEST(AudioResampler, WhatTheOutputCannotHoldIsFilteredOut) {
    const auto level = [](double hz) {
        const std::vector<float> in = MbTest::Tone(96000, 1, 0.5, hz);
        const std::vector<float> out = Whole(96000, 1, in);
        double sum = 0.0;
        const size_t from = 2400, to = out.size() / 2 - 2400;
        for (size_t n = from; n < to; ++n)
            sum += static_cast<double>(out[n * 2]) * out[n * 2];
        return 20.0 *
               std::log10(std::sqrt(sum / static_cast<double>(to - from)) / (0.5 / std::sqrt(2.0)));
    };
    EXPECT_NEAR(level(15000.0), 0.0, 0.1);
    EXPECT_LT(level(30000.0), -70.0);
}

TEST(AudioResampler, RatesItCannotConvertAreRefused) {
    EXPECT_FALSE(AudioResampler(999, 2).ok());
    EXPECT_FALSE(AudioResampler(384001, 2).ok());
    EXPECT_FALSE(AudioResampler(44100, 3).ok());
    EXPECT_TRUE(AudioResampler(44100, 1).ok());
}

} // namespace
