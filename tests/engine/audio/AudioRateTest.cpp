// Sound at every rate files come in plays at its own speed once decoded to the mixer's 48 kHz:
// a 20 s sine keeps its frequency to a part per million and its phase to a sample at the end,
// and the clicks of a three-minute song are heard on time, however many threads decode it.
#include "engine/platform/AudioDecoder.h"

#include "AudioSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

struct RateCase {
    int rate;
    int channels;
    bool ogg;
};

std::string Name(const RateCase &c) {
    return std::string(c.ogg ? "ogg" : "wav") + std::to_string(c.rate) +
           (c.channels == 1 ? "mono" : "stereo");
}

class DecodedRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(DecodedRate, ASineKeepsItsFrequencyAndItsPhaseToTheEnd) {
    const RateCase c = GetParam();
    constexpr double kSeconds = 20.0;
    constexpr double kHz = 1000.0;
    const std::vector<float> tone = MbTest::Tone(c.rate, c.channels, kSeconds, kHz);
    const std::vector<uint8_t> bytes =
        c.ogg ? MbTest::Ogg(c.rate, c.channels, tone)
              : MbTest::Wav16(c.rate, c.channels, MbTest::To16Bit(tone));
    const auto decoded = Engine::Platform::DecodeAudio(bytes, Name(c), 1);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const size_t frames = decoded.stereo48k.size() / 2;
    EXPECT_EQ(frames, static_cast<size_t>(kSeconds * 48000));
    for (int channel = 0; channel < 2; ++channel) {
        const auto fit = MbTest::FitTone(
            [&](size_t n) { return decoded.stereo48k[n * 2 + static_cast<size_t>(channel)]; },
            frames, kHz);
        EXPECT_NEAR(fit.ppm, 0.0, 1.0) << Name(c) << " channel " << channel;
        EXPECT_NEAR(fit.startSamples, 0.0, 1.0) << Name(c) << " channel " << channel;
        EXPECT_NEAR(fit.endSamples, 0.0, 1.0) << Name(c) << " channel " << channel;
    }
    if (c.ogg) {
        // A long stream decodes in pieces on several threads: the very same samples.
        for (unsigned threads : {2u, 3u, 4u}) {
            const auto pieces = Engine::Platform::DecodeAudio(bytes, Name(c), threads);
            ASSERT_TRUE(pieces.ok) << pieces.error;
            EXPECT_EQ(pieces.pieces, threads) << Name(c);
            EXPECT_TRUE(pieces.stereo48k == decoded.stereo48k) << Name(c) << " on " << threads;
        }
    }
}

// Three minutes of a song at 44.1 kHz: clicks (narrow pulses, up on the left and down on the
// right, over a quiet hiss) at known frames, some on and around the places where a
// four-thread decode cuts the stream, each heard within half a millisecond of its time to
// the very end, and the same whatever the threads.
TEST(DecodedClicks, EveryClickOfAThreeMinuteSongIsHeardOnTime) {
    constexpr int kRate = 44100;
    constexpr int64_t kFrames = int64_t{kRate} * 180;
    std::vector<int64_t> clicks;
    for (int64_t k = 0; 0.5 + 1.37 * static_cast<double>(k) < 179.5; ++k)
        clicks.push_back(static_cast<int64_t>((0.5 + 1.37 * static_cast<double>(k)) * kRate) +
                         k % 7);
    for (int64_t piece = 1; piece < 4; ++piece)
        clicks.push_back(kFrames * piece / 4);
    std::sort(clicks.begin(), clicks.end());
    std::vector<float> song(static_cast<size_t>(kFrames) * 2);
    uint32_t noise = 12345;
    for (float &v : song) {
        noise = noise * 1664525u + 1013904223u;
        v = 0.02f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
    // A pulse 0.25 ms wide (a Gaussian): below 2 kHz, where Vorbis keeps the shape.
    constexpr double kWidth = 0.00025 * kRate;
    for (int64_t at : clicks) {
        for (int64_t n = at - 60; n <= at + 60; ++n) {
            const double d = static_cast<double>(n - at) / kWidth;
            const auto v = static_cast<float>(0.8 * std::exp(-0.5 * d * d));
            song[static_cast<size_t>(n) * 2] += v;
            song[static_cast<size_t>(n) * 2 + 1] -= v;
        }
    }
    const std::vector<uint8_t> ogg = MbTest::Ogg(kRate, 2, song);
    const auto decoded = Engine::Platform::DecodeAudio(ogg, "clicks.ogg", 4);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.pieces, 4u);
    const size_t frames = decoded.stereo48k.size() / 2;
    ASSERT_EQ(frames, static_cast<size_t>(180 * 48000));
    // The peak of the pulse within 5 ms of its time (the clicks are 1.37 s apart), between
    // frames from the samples either side.
    const auto peak = [&](double expected, int channel) {
        const auto sample = [&](size_t n) {
            const double v = decoded.stereo48k[n * 2 + static_cast<size_t>(channel)];
            return channel == 0 ? v : -v;
        };
        const auto from = static_cast<size_t>(std::max(1.0, expected - 240.0));
        const auto to = std::min(frames - 1, static_cast<size_t>(expected + 240.0));
        size_t best = from;
        for (size_t n = from; n < to; ++n) {
            if (sample(n) > sample(best))
                best = n;
        }
        const double a = sample(best - 1), b = sample(best), c = sample(best + 1);
        const double bend = a - 2 * b + c;
        return static_cast<double>(best) + (bend < 0 ? 0.5 * (a - c) / bend : 0.0);
    };
    for (int64_t at : clicks) {
        const double expected = static_cast<double>(at) * 48000.0 / kRate;
        for (int channel = 0; channel < 2; ++channel) {
            const double off = (peak(expected, channel) - expected) / 48.0; // in ms
            EXPECT_NEAR(off, 0.0, 0.5) << "click at input frame " << at << ", channel " << channel;
        }
    }
    const auto whole = Engine::Platform::DecodeAudio(ogg, "clicks.ogg", 1);
    EXPECT_TRUE(whole.stereo48k == decoded.stereo48k);
}

std::vector<RateCase> Cases() {
    std::vector<RateCase> cases;
    for (int rate : {44100, 22050, 11025, 32000, 88200, 96000, 48000}) {
        for (int channels : {1, 2}) {
            for (bool ogg : {true, false})
                cases.push_back({rate, channels, ogg});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, DecodedRate, ::testing::ValuesIn(Cases()),
                         [](const auto &param) { return Name(param.param); });

} // namespace
