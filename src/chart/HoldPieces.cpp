/*
 * Turns a tempo into a step length and a hold into pieces: at 120 bpm a step is 125 ms, so a 500
 * ms hold gives 4.
 */
#include "chart/HoldPieces.h"

#include <cmath>

namespace Marrowbeat {

float HoldPieces::StepMs(float bpm) {
    float beatMs = 60.0f / bpm;
    beatMs = beatMs * 1000.0f;
    return beatMs * 0.25f;
}

int HoldPieces::Count(float holdMs, float stepMs) {
    // Negated so that NaN ends here too.
    if (!(stepMs > 0.0f)) {
        return 0;
    }
    const float n = std::floor(holdMs / stepMs);
    if (!(n > 0.0f)) {
        return 0;
    }
    // Clamped while still a float: casting one beyond int's range is undefined.
    constexpr auto kMax = static_cast<float>(kMaxPieces);
    return static_cast<int>(n < kMax ? n : kMax);
}

float HoldPieces::Time(float t, float stepMs, int i) {
    return stepMs + (t + stepMs * static_cast<float>(i - 1));
}

} // namespace Marrowbeat
