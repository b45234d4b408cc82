// How a hold note is cut into pieces: one per whole step of its length at the chart's tempo.
#pragma once

namespace Marrowbeat {

class HoldPieces final {
public:
    HoldPieces() = delete;

    // The length of a step in milliseconds at a tempo, each intermediate a float as the song
    // clock computes it.
    static float StepMs(float bpm);
    // Number of pieces after a head note: one per whole step of the hold length, at most
    // kMaxPieces (a chart with an absurd hold length would otherwise ask for billions).
    static int Count(float holdMs, float stepMs);
    // Due time of piece i (from 1) of a note at time t.
    static float Time(float t, float stepMs, int i);

    static constexpr int kMaxPieces = 1000000;
};

} // namespace Marrowbeat
