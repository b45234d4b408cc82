/*
 * Answers whether a press reaches a note, how it rates and how far off it was, taking each from
 * the same signed Difference so that the answers agree.
 */
#include "gameplay/Judgement.h"

#include <cmath>

namespace Marrowbeat {

bool Judgement::CanHit(float strumTime, std::int64_t elapsedMs, float timeScale, float audioOffset,
                       bool dummyNote) {
    const float d = Difference(strumTime, elapsedMs, audioOffset);
    const float room = kHitWindowMs * timeScale;
    return -room <= d && d <= room && !dummyNote;
}

Rating Judgement::Rate(float strumTime, std::int64_t elapsedMs, float audioOffset,
                       float safeZoneOffset) {
    const float d = Difference(strumTime, elapsedMs, audioOffset);
    const double off = std::fabs(static_cast<double>(d));
    const double zone = static_cast<double>(safeZoneOffset);
    // The widest bound is tested first: 10 safe frames give about 125, 91.7 and 58.3 ms, so 100 ms
    // off is Bad.
    if (off > zone * 0.75) {
        return Rating::Shit;
    }
    if (off > zone * 0.55) {
        return Rating::Bad;
    }
    if (off > zone * 0.35) {
        return Rating::Good;
    }
    return Rating::Sick;
}

float Judgement::ErrorMs(float strumTime, std::int64_t elapsedMs, float audioOffset) {
    // The negation is exact, so the rating's distance is the same number.
    return -Difference(strumTime, elapsedMs, audioOffset);
}

float Judgement::SafeZoneOffset(float safeFrames) {
    return safeFrames / 60.0f * 1000.0f;
}

// The late edge of CanHit's window. IsLost compares strictly, so at scale 1 a note exactly 135 ms
// late can still be hit.
float Judgement::MaxHitRoom(float timeScale) {
    return -kHitWindowMs * timeScale;
}

} // namespace Marrowbeat
