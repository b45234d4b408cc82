/*
 * Reduces a clip to one peak per 5 ms bucket at construction, so Peak only scans the buckets of
 * the range asked for.
 */
#include "editors/Waveform.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Marrowbeat {

Waveform::Waveform(const Engine::AudioClip &clip) {
    if (!clip.isLoaded()) {
        return;
    }
    const int64_t frames = clip.frameCount();
    const auto perBucket =
        static_cast<int64_t>(Engine::AudioClip::frequency() * kBucketMs / 1000.0);
    // Rounded up to keep a partial last bucket: 1000 frames at 240 per bucket give 5.
    peaks_.assign(static_cast<std::size_t>((frames + perBucket - 1) / perBucket), 0.0f);
    for (int64_t f = 0; f < frames; ++f) {
        // Samples are interleaved in pairs; the louder channel counts.
        const auto i = static_cast<std::size_t>(f) * 2;
        const float v = std::max(std::abs(clip.sample(i)), std::abs(clip.sample(i + 1)));
        float &peak = peaks_[static_cast<std::size_t>(f / perBucket)];
        peak = std::max(peak, v);
    }
}

float Waveform::Peak(double fromMs, double toMs) const {
    if (peaks_.empty() || toMs < 0.0) {
        return 0.0f;
    }
    const auto last = static_cast<double>(peaks_.size() - 1);
    // Both end buckets are included: 12 to 21 ms reads buckets 2 to 4. A reversed range can give
    // 0.
    const auto a = static_cast<std::size_t>(std::clamp(fromMs / kBucketMs, 0.0, last));
    const auto b = static_cast<std::size_t>(std::clamp(toMs / kBucketMs, 0.0, last));
    float peak = 0.0f;
    for (std::size_t i = a; i <= b; ++i) {
        peak = std::max(peak, peaks_[i]);
    }
    return std::min(1.0f, peak);
}

} // namespace Marrowbeat
