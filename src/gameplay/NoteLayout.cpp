/*
 * Turns times and scroll speeds into heights, scales and distances with pure arithmetic that keeps
 * no state. The stored speed s is negative, and the formulas rely on that sign: it cancels against
 * another minus to give a rising note and a positive hold scale.
 */
#include "gameplay/NoteLayout.h"

#include "chart/HoldPieces.h"

#include <cmath>

namespace Marrowbeat {

float NoteLayout::StoredScrollSpeed(std::int64_t chartSpeed) {
    // The added half keeps a chart speed of 0 moving: k is 0.5 and the result -0.005. A speed of 2
    // gives -0.025.
    const float k = static_cast<float>(chartSpeed) + 0.5f;
    return -k / 100.0f;
}

float NoteLayout::PlayingY(std::int64_t elapsedMs, float strumTime, float visualOffset, float s,
                           float lift) {
    const float e = static_cast<float>(elapsedMs);
    // With s = -0.025 a note moves 0.01125 units per millisecond, so 1000 ms before its time it
    // stands at -11.25 + 4.45 = -6.8.
    return (e - (strumTime + visualOffset)) * (s * -kRate) + kLine + lift;
}

float NoteLayout::StillY(std::int64_t elapsedMs, float strumTime, float visualOffset, float s,
                         float lift) {
    const float e = static_cast<float>(elapsedMs);
    return (e - (strumTime + visualOffset + kPausedShiftMs)) * (s * -kRate) + kLine + lift;
}

namespace {
// (m / 100 x 1.8 x (s x 100)): the product with 1.8 in doubles, the rest in floats.
float StretchBase(float stepMs, float s) {
    const float perHundred = stepMs / 100.0f;
    const float stretched =
        static_cast<float>(static_cast<double>(perHundred) * NoteLayout::kHoldStretch);
    return stretched * (s * 100.0f);
}
} // namespace

float NoteLayout::HoldBodyScale(float stepMs, float s) {
    return (StretchBase(stepMs, s) / -kHoldDivisor) * 2.0f;
}

float NoteLayout::EndPieceLift(float stepMs, float s) {
    // s enters twice, here and in StretchBase, so the lift grows with its square and is never
    // negative.
    return s * (StretchBase(stepMs, s) / kHoldDivisor);
}

float NoteLayout::StartDepth(double timeMs, float notesOffset, std::int64_t chartSpeed,
                             float noteDelay, float startSoundSeconds, std::int64_t bpm) {
    return StartDepthAt(timeMs, notesOffset, static_cast<float>(chartSpeed) + 0.5f, noteDelay,
                        startSoundSeconds, bpm);
}

float NoteLayout::StartDepthAt(double timeMs, float notesOffset, float k, float noteDelay,
                               float startSoundSeconds, std::int64_t bpm) {
    const float d = static_cast<float>(timeMs / static_cast<double>(notesOffset)) + k * noteDelay;
    // Whole-number division: 150 bpm counts as 2 beats per second, and below 60 bpm the start
    // sound adds no depth.
    const std::int64_t q = bpm / 60;
    return d + startSoundSeconds * static_cast<float>(q) * k;
}

int NoteLayout::HoldPieceCount(float holdMs, float stepMs) {
    return HoldPieces::Count(holdMs, stepMs);
}

float NoteLayout::HoldPieceTime(float t, float stepMs, int i) {
    return HoldPieces::Time(t, stepMs, i);
}

float NoteLayout::UnitsPerMs(float s) {
    return std::fabs(s * kRate);
}

} // namespace Marrowbeat
