#include "engine/platform/AudioResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace Engine::Platform {
namespace {

// The filter: a Kaiser window of this shape over 64 taps at 48 kHz or below (more when the
// input is faster and its top must be cut off), reaching 92 % of the lower Nyquist frequency
// (20.3 kHz from 44.1 kHz): about 80 dB down past it.
constexpr double kKaiserBeta = 8.0;
constexpr double kPassband = 0.92;
constexpr int64_t kHalfTapsAtOrBelow48k = 32;
// Awkward rates (48000 / gcd with the rate above this) get this many rows at most, each used
// for the phases nearest below it: the time line stays exact, a frame may sound up to
// 1 / rows of an input frame early.
constexpr int64_t kMaxTableFloats = int64_t{1} << 18;
// Input taken into the history at a time, so that a whole file given at once is not copied.
constexpr std::size_t kPutPiece = 16384;

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    const double q = x * x / 4.0;
    for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// Eight running sums, so that the compiler can use vector instructions while the order of
// the additions (and so the result) stays fixed.
float Dot(const float *h, const float *x, int64_t n) {
    float a[8] = {};
    for (int64_t k = 0; k < n; k += 8) {
        for (int u = 0; u < 8; ++u)
            a[u] += h[k + u] * x[k + u];
    }
    return ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7]));
}

} // namespace

AudioResampler::AudioResampler(int fromRate, int channels)
    : ok_(fromRate >= kMinRate && fromRate <= kMaxRate && (channels == 1 || channels == 2)),
      fromRate_(fromRate), channels_(channels) {
    if (!ok_)
        return;
    const int64_t g = std::gcd(int64_t{fromRate}, int64_t{kOutputRate});
    step_ = fromRate / g;
    phases_ = kOutputRate / g;
    const double down = std::max(1.0, static_cast<double>(fromRate) / kOutputRate);
    // A multiple of 4 either side, so the taps come in eights.
    half_ = 4 * static_cast<int64_t>(
                    std::ceil(static_cast<double>(kHalfTapsAtOrBelow48k) / 4.0 * down));
    taps_ = 2 * half_;
    rows_ = std::min(phases_, std::max<int64_t>(64, kMaxTableFloats / taps_));
    const double cutoff = 0.5 * kPassband / down; // cycles per input frame
    const double i0Beta = BesselI0(kKaiserBeta);
    table_.resize(static_cast<std::size_t>(rows_ * taps_));
    std::vector<double> row(static_cast<std::size_t>(taps_));
    for (int64_t r = 0; r < rows_; ++r) {
        const double frac = static_cast<double>(r) / static_cast<double>(rows_);
        double sum = 0.0;
        for (int64_t t = 0; t < taps_; ++t) {
            const double d = static_cast<double>(t - half_ + 1) - frac;
            const double x = 2.0 * cutoff * d;
            const double sinc =
                x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double edge = d / static_cast<double>(half_);
            const double window =
                BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - edge * edge))) / i0Beta;
            row[static_cast<std::size_t>(t)] = 2.0 * cutoff * sinc * window;
            sum += row[static_cast<std::size_t>(t)];
        }
        // Each row passes a steady level unchanged, so no phase colours the sound.
        for (int64_t t = 0; t < taps_; ++t)
            table_[static_cast<std::size_t>(r * taps_ + t)] =
                static_cast<float>(row[static_cast<std::size_t>(t)] / sum);
    }
    Begin(0, 0, -1);
}

AudioResampler::~AudioResampler() = default;

int64_t AudioResampler::OutputLength(int64_t inputFrames, int fromRate) {
    if (inputFrames <= 0 || fromRate <= 0)
        return 0;
    return (inputFrames * kOutputRate + fromRate / 2) / fromRate;
}

int64_t AudioResampler::InputAt(int64_t outputFrame, int fromRate) {
    if (outputFrame <= 0 || fromRate <= 0)
        return 0;
    return outputFrame * fromRate / kOutputRate;
}

int64_t AudioResampler::FirstOutputAt(int64_t inputFrame, int fromRate) {
    if (inputFrame <= 0 || fromRate <= 0)
        return 0;
    return (inputFrame * kOutputRate + fromRate - 1) / fromRate;
}

void AudioResampler::Begin(int64_t firstInput, int64_t firstOutput, int64_t endOutput) {
    if (!ok_)
        return;
    next_ = std::max<int64_t>(firstOutput, 0);
    end_ = endOutput;
    // Silence before the first input frame, as far back as the first output listens.
    const int64_t listensFrom = next_ * step_ / phases_ - half_ + 1;
    histStart_ = std::min(firstInput, listensFrom);
    for (int c = 0; c < channels_; ++c)
        hist_[c].assign(static_cast<std::size_t>(firstInput - histStart_), 0.0f);
}

void AudioResampler::Put(const float *interleaved, std::size_t frames,
                         std::vector<float> &stereoOut) {
    if (!ok_)
        return;
    while (frames > 0) {
        const std::size_t n = std::min(frames, kPutPiece);
        Compact();
        for (int c = 0; c < channels_; ++c) {
            std::vector<float> &h = hist_[c];
            const std::size_t at = h.size();
            h.resize(at + n);
            for (std::size_t i = 0; i < n; ++i)
                h[at + i] = interleaved[i * static_cast<std::size_t>(channels_) +
                                        static_cast<std::size_t>(c)];
        }
        interleaved += n * static_cast<std::size_t>(channels_);
        frames -= n;
        Produce(stereoOut);
    }
}

void AudioResampler::Finish(std::vector<float> &stereoOut) {
    if (!ok_)
        return;
    const int64_t inputEnd = histStart_ + static_cast<int64_t>(hist_[0].size());
    if (end_ < 0)
        end_ = OutputLength(inputEnd, fromRate_);
    if (end_ > next_) {
        // Silence after the input, as far as the last output listens.
        const int64_t needed = (end_ - 1) * step_ / phases_ - half_ + 1 + taps_;
        Compact();
        for (int c = 0; c < channels_; ++c)
            hist_[c].resize(hist_[c].size() +
                                static_cast<std::size_t>(std::max<int64_t>(needed - inputEnd, 0)),
                            0.0f);
        Produce(stereoOut);
    }
}

void AudioResampler::Produce(std::vector<float> &out) {
    const int64_t available = histStart_ + static_cast<int64_t>(hist_[0].size());
    const float *left = hist_[0].data();
    const float *right = channels_ == 2 ? hist_[1].data() : left;
    while (end_ < 0 || next_ < end_) {
        const int64_t position = next_ * step_;
        const int64_t first = position / phases_ - half_ + 1;
        if (first + taps_ > available)
            break;
        const int64_t phase = position % phases_;
        const int64_t row = rows_ == phases_ ? phase : phase * rows_ / phases_;
        const float *h = table_.data() + row * taps_;
        const auto at = static_cast<std::size_t>(first - histStart_);
        const float l = Dot(h, left + at, taps_);
        out.push_back(l);
        out.push_back(channels_ == 2 ? Dot(h, right + at, taps_) : l);
        ++next_;
    }
}

void AudioResampler::Compact() {
    // Drop the input no output from here on listens to, once there is a fair amount of it.
    const int64_t keepFrom = next_ * step_ / phases_ - half_ + 1;
    const int64_t dead =
        std::min<int64_t>(keepFrom - histStart_, static_cast<int64_t>(hist_[0].size()));
    if (dead < static_cast<int64_t>(kPutPiece))
        return;
    for (int c = 0; c < channels_; ++c)
        hist_[c].erase(hist_[c].begin(), hist_[c].begin() + dead);
    histStart_ += dead;
}

} // namespace Engine::Platform
