/*
 * Adds synthesized instruments into one float buffer. An instrument turns its start time into a
 * frame with FrameAt, computes a run of samples from oscillators or seeded noise shaped by an
 * envelope, and hands them to Add, which sums them onto what is already there. Notes may therefore
 * overlap and be added in whatever order suits the caller. Master is the exception: it bends the
 * whole buffer in place, so it belongs once, after the last note.
 */
#include "Synth.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Marrowbeat::Content {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// A fraction of a frame at the end is dropped. The buffer size uses frames_, which works because
// the class declares frames_ before data_. Channels must be 1 or 2: Add treats 1 as mono and
// anything else as interleaved stereo.
Synth::Synth(double seconds, int channels)
    : channels_(channels), frames_(static_cast<size_t>(seconds * kRate)),
      data_(frames_ * static_cast<size_t>(channels), 0.0f) {}

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz. Fractional notes
// work too, and Sweep relies on that to glide.
double Synth::MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Rounds to the nearest frame and moves negative times to frame 0, since size_t can't hold them.
// Multiplying by 1.0 makes a double of the integer from llround, so both arguments of std::max
// have the same type.
size_t Synth::FrameAt(double t) const {
    return static_cast<size_t>(std::max(0.0, std::llround(t * kRate) * 1.0));
}

// Frames past the end are dropped here, so instruments can let their tails run over the end
// without checking.
void Synth::Add(size_t frame, float left, float right) {
    if (frame >= frames_)
        return;
    if (channels_ == 1) {
        // Averaging cancels the panning: s * (1 - pan) and s * (1 + pan) give s again in mono.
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
        // The pitch falls from 168 Hz towards 48 Hz. Adding up the phase sample by sample keeps
        // the wave continuous while f changes.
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
    // An open hat rings for 200 ms, a closed one for 50 ms. With its faster decay the closed hat
    // is down to e^-4, about 2 %, when it is cut off.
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
        // The filter coefficient falls from 0.22 to 0.04, so the note starts bright and turns
        // dull. The sine added below keeps the fundamental strong.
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
    // Two saws, 0.3 % sharp and 0.3 % flat, drift against each other: at 440 Hz they beat about
    // 2.6 times a second. The second starts at phase 0.3 so the pair doesn't begin in step.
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
    // Exponential decays kept as running products: no exp() per sample.
    const double decay = std::exp(-9.0 / kRate), decay2 = std::exp(-20.0 / kRate);
    double env = 1.0, env2 = 1.0, phase = 0, phase2 = 0;
    for (int i = 0; i < n; ++i) {
        phase += f / kRate;
        phase -= std::floor(phase);
        phase2 += 2 * f / kRate;
        phase2 -= std::floor(phase2);
        double tri = 4.0 * std::fabs(phase - 0.5) - 1.0;
        double tri2 = 4.0 * std::fabs(phase2 - 0.5) - 1.0;
        double attack = std::min(1.0, i * 1500.0 / kRate);
        float s = static_cast<float>((tri + 0.3 * tri2 * env2) * env * attack * amp);
        env *= decay;
        env2 *= decay2;
        Add(start + static_cast<size_t>(i), s * (1.0f - pan), s * (1.0f + pan));
    }
}

void Synth::Bell(double t, double midi, float amp, float pan) {
    size_t start = FrameAt(t);
    const double f = MidiToHz(midi);
    const int n = kRate * 3 / 2;
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        // Frequency modulation at 3.5 times the note gives partials that aren't whole multiples of
        // it, as in a bell. The depth fades faster than the loudness, so the tail is nearly a pure
        // sine.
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
        // Dividing by dur brings a burst down to e^-3, about 5 %, at its end, whatever its length.
        // A dur of zero gives n = 0, so the division isn't reached.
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
        // The glide is linear in semitones, so it covers equal intervals in equal times.
        double m = midiFrom + (midiTo - midiFrom) * (x / dur);
        phase += kTwoPi * MidiToHz(m) / kRate;
        double env = std::min(1.0, x * 300.0) * std::min(1.0, (dur - x) * 40.0);
        float s = static_cast<float>((std::sin(phase) + 0.3 * std::sin(2 * phase)) * env * amp);
        Add(start + static_cast<size_t>(i), s, s);
    }
}

namespace {

// One cycle of each voice's harmonic mix, so singing costs a table lookup per sample.
class VoiceTable final {
public:
    static constexpr int kSize = 4096;

    // One extra entry closes the cycle, so At can read entry i + 1 even at i = 4095. Dividing by
    // the sum of the harmonics keeps samples within -1..1, so that sum must be above zero.
    explicit VoiceTable(const std::vector<double> &harmonics) : table_(kSize + 1) {
        double norm = 0;
        for (double h : harmonics)
            norm += h;
        for (int i = 0; i <= kSize; ++i) {
            double s = 0;
            for (size_t h = 0; h < harmonics.size(); ++h)
                s += harmonics[h] *
                     std::sin(kTwoPi * static_cast<double>(i) * static_cast<double>(h + 1) / kSize);
            table_[static_cast<size_t>(i)] = static_cast<float>(s / norm);
        }
    }

    // `phase` in cycles, 0..1.
    float At(double phase) const {
        // Phase must stay below 1. For 0.5001, x is 2048.41, so the result blends entry 2048 with
        // 41 % of entry 2049.
        const double x = phase * kSize;
        const int i = static_cast<int>(x);
        const float f = static_cast<float>(x - i);
        return table_[static_cast<size_t>(i)] * (1.0f - f) + table_[static_cast<size_t>(i) + 1] * f;
    }

private:
    std::vector<float> table_;
};

const VoiceTable &Table(int voice) {
    static const VoiceTable bright({1.0, 0.55, 0.7, 0.3, 0.4, 0.18, 0.14, 0.08});
    static const VoiceTable buzz({1.0, 0.8, 0.6, 0.55, 0.45, 0.38, 0.3, 0.26, 0.2, 0.16, 0.12});
    return voice == 0 ? bright : buzz;
}

} // namespace

void Synth::Voice(double t, double dur, double midi, int voice, float amp) {
    const VoiceTable &table = Table(voice);
    size_t start = FrameAt(t);
    const double f0 = MidiToHz(midi);
    const double release = 0.012;
    const int n = static_cast<int>((dur + release) * kRate);
    // The vibrato is in semitones: nothing for the first 0.12 s, then it grows over 0.25 s to a
    // swing of 0.35 either way.
    double phase = 0, vib = 0;
    Rng rng(static_cast<uint64_t>(start) * 31 + static_cast<uint64_t>(voice));
    for (int i = 0; i < n; ++i) {
        double x = static_cast<double>(i) / kRate;
        // The vibrato changes slowly: recompute it every 32 samples.
        if ((i & 31) == 0)
            vib = x > 0.12 ? std::min(1.0, (x - 0.12) * 4.0) * 0.35 * std::sin(kTwoPi * 5.5 * x)
                           : 0.0;
        double scoop = voice == 1 ? -0.6 * std::exp(-x * 40.0) : 0.0;
        double f = f0 * (1.0 + (vib + scoop) * 0.05776); // semitones to a frequency ratio, near 1
        phase += f / kRate;
        phase -= std::floor(phase);
        double s = table.At(phase);
        if (voice == 1)
            s *= 0.85 + 0.15 * (4.0 * std::fabs(std::fmod(31.0 * x, 1.0) - 0.5) - 1.0);
        // The consonant at the start: a few milliseconds of breath make the onset crisp.
        if (x < 0.006)
            s += rng.Noise() * 0.5 * (1.0 - x / 0.006);
        // The release starts from the level the decay has reached at dur, so the two pieces meet
        // without a step.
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

// tanh leaves quiet samples nearly alone (with a gain of 1, 0.1 becomes 0.0997) and bends loud
// ones below full scale (2 becomes 0.964).
void Synth::Master(float gain) {
    for (float &s : data_)
        s = std::tanh(s * gain);
}

} // namespace Marrowbeat::Content
