// Where a note or hold piece stands on the track: the layout constants of the note field.
#pragma once

#include <cstdint>

namespace Marrowbeat {

// A note rises toward the receptor line (y = 4.45 above the camera) at 0.45 x (speed + 0.5)
// / 100 units per millisecond and crosses it when the stopwatch reaches its time. `s` is the
// note's stored scroll speed, -(speed + 0.5) / 100.
class NoteLayout final {
public:
    static constexpr float kRate = 0.45f;
    static constexpr float kLine = 4.45f;
    static constexpr double kHoldStretch = 1.8;
    static constexpr float kHoldDivisor = 1.76f;
    // While the instrumental is not playing the notes stand this much further down.
    static constexpr float kPausedShiftMs = 1964.0f;

    // The stored scroll speed of a chart speed.
    static float StoredScrollSpeed(std::int64_t chartSpeed);

    // Height relative to the camera while the song plays (lift: the end-piece lift or 0).
    static float PlayingY(std::int64_t elapsedMs, float strumTime, float visualOffset, float s,
                          float lift);
    // Height while the instrumental stands still (paused, or after the music ended).
    static float StillY(std::int64_t elapsedMs, float strumTime, float visualOffset, float s,
                        float lift);

    // Factor on a hold body piece's y scale: stretches it to the distance of one step.
    static float HoldBodyScale(float stepMs, float s);
    // The small upward shift of the end piece of a hold trail.
    static float EndPieceLift(float stepMs, float s);

    // How far below its receptor a note is placed before the song starts.
    static float StartDepth(double timeMs, float notesOffset, std::int64_t chartSpeed,
                            float noteDelay, float startSoundSeconds, std::int64_t bpm);
    // The same for a speed factor k (the chart's speed + 0.5, or a fixed scroll speed).
    static float StartDepthAt(double timeMs, float notesOffset, float k, float noteDelay,
                              float startSoundSeconds, std::int64_t bpm);

    // Number of hold pieces after a head note: one per whole step of the hold length.
    static int HoldPieceCount(float holdMs, float stepMs);
    // Due time of hold piece i (from 1) of a note at time t.
    static float HoldPieceTime(float t, float stepMs, int i);

    // Distance units travelled per millisecond for a chart speed (always positive).
    static float UnitsPerMs(float s);
};

} // namespace Marrowbeat
