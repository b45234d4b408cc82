#include "Synth.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat::Content {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

Synth::Synth(double seconds, int channels)
    : channels_(channels), frames_(static_cast<size_t>(seconds * kRate)),
      data_(frames_ * static_cast<size_t>(channels), 0.0f) {}

double Synth::MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

size_t Synth::FrameAt(double t) const {
    return static_cast<size_t>(std::max(0.0, std::llround(t * kRate) * 1.0));
}

void Synth::Add(size_t frame, float left, float right) {
    if (frame >= frames_)
        return;
    if (channels_ == 1) {
        data_[frame] += 0.5f * (left + right);
    } else {
        data_[frame * 2] += left;
        data_[frame * 2 + 1] += right;
    }
}

void Synth::Kick(double t, float amp) {
    size_t start = FrameAt(t);
    const int n = kRate * 28 / 100;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        double f = 48.0 + 120.0 * std::exp(-x * 28.0);
        phase += kTwoPi * f / kRate;
        double env = std::exp(-x * 11.0) * std::min(1.0, x * 2000.0);
        float s = static_cast<float>(std::sin(phase) * env * amp);
        Add(start + static_cast<size_t>(i), s, s);
    }
}

void Synth::Snare(double t, float amp, uint64_t seed) {
    Rng rng(seed);
    size_t start = FrameAt(t);
    const int n = kRate / 5;
    float last = 0;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        float noise = rng.Noise();
        float hp = noise - last * 0.6f;
        last = noise;
        phase += kTwoPi * 190.0 / kRate;
        double body = std::sin(phase) * std::exp(-x * 35.0) * 0.5;
        double env = std::exp(-x * 20.0);
        float s = static_cast<float>((hp * env * 0.7 + body) * amp);
        Add(start + static_cast<size_t>(i), s * 0.95f, s);
    }
}

void Synth::Hat(double t, float amp, bool open, uint64_t seed) {
    Rng rng(seed);
    size_t start = FrameAt(t);
    const int n = open ? kRate / 5 : kRate / 20;
    const double decay = open ? 14.0 : 80.0;
    float prev = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        float noise = rng.Noise();
        float hp = noise - prev;
        prev = noise;
        float s = static_cast<float>(hp * std::exp(-x * decay) * amp * 0.5);
        Add(start + static_cast<size_t>(i), s, s * 0.8f);
    }
}

void Synth::Bass(double t, double dur, double midi, float amp) {
    size_t start = FrameAt(t);
    const double f = MidiToHz(midi);
    const int n = static_cast<int>((dur + 0.05) * kRate);
    double phase = 0, lp = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        phase += f / kRate;
        phase -= std::floor(phase);
        double saw = 2.0 * phase - 1.0;
        double sq = phase < 0.5 ? 1.0 : -1.0;
        double raw = 0.6 * saw + 0.4 * sq;
        double cutoff = 0.04 + 0.18 * std::exp(-x * 12.0);
        lp += cutoff * (raw - lp);
        double env = std::min(1.0, x * 400.0) *
                     (x < dur ? 1.0 : std::max(0.0, 1.0 - (x - dur) / 0.05)) *
                     (0.75 + 0.25 * std::exp(-x * 6.0));
        float s = static_cast<float>((lp + 0.35 * std::sin(kTwoPi * f * x)) * env * amp);
        Add(start + static_cast<size_t>(i), s, s);
    }
}

void Synth::Pad(double t, double dur, double midi, float amp, float pan) {
    size_t start = FrameAt(t);
    const double f = MidiToHz(midi);
    const double attack = 0.08, release = 0.25;
    const int n = static_cast<int>((dur + release) * kRate);
    double p1 = 0, p2 = 0.3, lp = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        p1 += f * 1.003 / kRate;
        p2 += f * 0.997 / kRate;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        double raw = (2.0 * p1 - 1.0) + (2.0 * p2 - 1.0);
        lp += 0.06 * (raw - lp);
        double env =
            std::min(1.0, x / attack) * (x < dur ? 1.0 : std::max(0.0, 1.0 - (x - dur) / release));
        float s = static_cast<float>(lp * env * amp);
        Add(start + static_cast<size_t>(i), s * (1.0f - pan), s * (1.0f + pan));
    }
}

void Synth::Pluck(double t, double midi, float amp, float pan) {
    size_t start = FrameAt(t);
    const double f = MidiToHz(midi);
    const int n = kRate * 4 / 10;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        double tri = std::asin(std::sin(kTwoPi * f * x)) * 0.6366;
        double env = std::exp(-x * 9.0) * std::min(1.0, x * 1500.0);
        float s = static_cast<float>(
            (tri + 0.3 * std::sin(kTwoPi * 2 * f * x) * std::exp(-x * 20)) * env * amp);
        Add(start + static_cast<size_t>(i), s * (1.0f - pan), s * (1.0f + pan));
    }
}

void Synth::Bell(double t, double midi, float amp, float pan) {
    size_t start = FrameAt(t);
    const double f = MidiToHz(midi);
    const int n = kRate * 3 / 2;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        double mod = std::sin(kTwoPi * f * 3.5 * x) * 2.0 * std::exp(-x * 4.0);
        double env = std::exp(-x * 3.0) * std::min(1.0, x * 2000.0);
        float s = static_cast<float>(std::sin(kTwoPi * f * x + mod) * env * amp);
        Add(start + static_cast<size_t>(i), s * (1.0f - pan), s * (1.0f + pan));
    }
}

void Synth::Noise(double t, double dur, float amp, double brightness, uint64_t seed) {
    Rng rng(seed);
    size_t start = FrameAt(t);
    const int n = static_cast<int>(dur * kRate);
    double lp = 0, lp2 = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        lp += brightness * (rng.Noise() - lp);
        lp2 += brightness * (lp - lp2);
        double env = std::min(1.0, x * 30.0) * std::exp(-x * 3.0 / dur);
        float s = static_cast<float>(lp2 * env * amp * 3.0);
        Add(start + static_cast<size_t>(i), s, s);
    }
}

void Synth::Sweep(double t, double dur, double midiFrom, double midiTo, float amp) {
    size_t start = FrameAt(t);
    const int n = static_cast<int>(dur * kRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        double m = midiFrom + (midiTo - midiFrom) * (x / dur);
        phase += kTwoPi * MidiToHz(m) / kRate;
        double env = std::min(1.0, x * 300.0) * std::min(1.0, (dur - x) * 40.0);
        float s = static_cast<float>((std::sin(phase) + 0.3 * std::sin(2 * phase)) * env * amp);
        Add(start + static_cast<size_t>(i), s, s);
    }
}

void Synth::Voice(double t, double dur, double midi, int voice, float amp) {
    static const double kBright[] = {1.0, 0.55, 0.7, 0.3, 0.4, 0.18, 0.14, 0.08};
    static const double kBuzz[] = {1.0, 0.8, 0.6, 0.55, 0.45, 0.38, 0.3, 0.26, 0.2, 0.16, 0.12};
    const double *harm = voice == 0 ? kBright : kBuzz;
    const int harmonics = voice == 0 ? 8 : 11;
    double norm = 0;
    for (int h = 0; h < harmonics; ++h)
        norm += harm[h];

    size_t start = FrameAt(t);
    const double f0 = MidiToHz(midi);
    const double release = 0.012;
    const int n = static_cast<int>((dur + release) * kRate);
    double phase = 0;
    Rng rng(static_cast<uint64_t>(start) * 31 + static_cast<uint64_t>(voice));
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        double vib =
            x > 0.12 ? std::min(1.0, (x - 0.12) * 4.0) * 0.35 * std::sin(kTwoPi * 5.5 * x) : 0.0;
        double scoop = voice == 1 ? -0.6 * std::exp(-x * 40.0) : 0.0;
        double f = f0 * std::pow(2.0, (vib + scoop) / 12.0);
        phase += kTwoPi * f / kRate;
        double s = 0;
        for (int h = 0; h < harmonics; ++h)
            s += harm[h] * std::sin(phase * (h + 1));
        s /= norm;
        if (voice == 1)
            s *= 0.85 + 0.15 * std::sin(kTwoPi * 31.0 * x);
        // The consonant at the start: a few milliseconds of breath make the onset crisp.
        if (x < 0.006)
            s += rng.Noise() * 0.5 * (1.0 - x / 0.006);
        double env;
        if (x < 0.002)
            env = x / 0.002;
        else if (x < dur)
            env = 0.72 + 0.28 * std::exp(-(x - 0.002) * 18.0);
        else
            env = (0.72 + 0.28 * std::exp(-(dur - 0.002) * 18.0)) *
                  std::max(0.0, 1.0 - (x - dur) / release);
        float v = static_cast<float>(s * env * amp);
        Add(start + static_cast<size_t>(i), v, v);
    }
}

void Synth::Master(float gain) {
    for (float &s : data_)
        s = std::tanh(s * gain);
}

} // namespace Marrowbeat::Content
