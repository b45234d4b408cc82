// Sound made on the fly for the audio tests (tones, clicks, WAV and Ogg Vorbis files of them)
// and the measures that tell how fast and how late it plays after decoding.
#pragma once

#include "engine/render/MediaTestFiles.h"

#include "OggEncoder.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace MbTest {

inline std::vector<uint8_t> ReadAllBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A 16-bit PCM WAV file of interleaved samples.
inline std::vector<uint8_t> Wav16(int rate, int channels, const std::vector<int16_t> &samples) {
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(data);
    for (int16_t s : samples)
        put16(static_cast<uint16_t>(s));
    return b;
}

inline std::vector<int16_t> To16Bit(const std::vector<float> &samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

// Interleaved samples encoded with the content generator's Vorbis encoder.
inline std::vector<uint8_t> Ogg(int rate, int channels, const std::vector<float> &samples,
                                float quality = 0.3f) {
    MediaTempDir dir;
    const std::string path = dir.File("sound.ogg");
    Marrowbeat::Content::OggEncoder::Write(path, samples, channels, rate, quality, 1);
    return ReadAllBytes(path);
}

// seconds of a sine of `hz` at `rate`, interleaved: amplitude 0.5 on the first channel, 0.25
// on the second, both starting at phase 0 on frame 0.
inline std::vector<float> Tone(int rate, int channels, double seconds, double hz) {
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double v = std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) /
                                  static_cast<double>(rate));
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<float>((c == 0 ? 0.5 : 0.25) * v);
    }
    return s;
}

// How a decoded sine at 48 kHz keeps time: its phase measured over 0.1 s windows (each a
// whole number of cycles of hz) against a sine of hz starting on frame 0.
struct ToneFit {
    double ppm = 0.0;          // frequency error, parts per million (positive: plays fast)
    double startSamples = 0.0; // how far ahead (in 48 kHz samples) the sound is at the start
    double endSamples = 0.0;   // and at the end
    int windows = 0;
};

// sample(frame) is one channel of the decoded sound; frames its length. The first and the
// last window are left out (where the sound starts and stops abruptly).
inline ToneFit FitTone(const std::function<double(size_t)> &sample, size_t frames, double hz) {
    constexpr size_t kWindow = 4800;
    const double w = 2.0 * std::numbers::pi * hz / 48000.0;
    std::vector<double> at, phase;
    double previous = 0.0;
    for (size_t start = kWindow; start + 2 * kWindow <= frames; start += kWindow) {
        double i = 0.0, q = 0.0;
        for (size_t n = start; n < start + kWindow; ++n) {
            const double x = sample(n);
            i += x * std::sin(w * static_cast<double>(n));
            q += x * std::cos(w * static_cast<double>(n));
        }
        double p = std::atan2(q, i);
        if (!phase.empty()) {
            while (p - previous > std::numbers::pi)
                p -= 2.0 * std::numbers::pi;
            while (p - previous < -std::numbers::pi)
                p += 2.0 * std::numbers::pi;
        }
        previous = p;
        at.push_back(static_cast<double>(start) + kWindow / 2.0);
        phase.push_back(p);
    }
    ToneFit fit;
    fit.windows = static_cast<int>(at.size());
    if (at.size() < 2)
        return fit;
    double mx = 0, my = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        mx += at[k];
        my += phase[k];
    }
    mx /= static_cast<double>(at.size());
    my /= static_cast<double>(at.size());
    double sxy = 0, sxx = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        sxy += (at[k] - mx) * (phase[k] - my);
        sxx += (at[k] - mx) * (at[k] - mx);
    }
    const double slope = sxy / sxx;
    fit.ppm = slope / w * 1e6;
    fit.startSamples = phase.front() / w;
    fit.endSamples = phase.back() / w;
    return fit;
}

} // namespace MbTest
