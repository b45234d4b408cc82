/*
 * Turns the play's counters into an accuracy percentage and the score text; Accuracy gives the
 * number, and Text has FormatAccuracy write it.
 */
#include "hud/ScoreLine.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace Marrowbeat {

float ScoreLine::Accuracy(int totalSickHits, int totalNoteHits) {
    // Before the first counted note this gives 0 instead of dividing by zero.
    if (totalNoteHits == 0) {
        return 0.0f;
    }
    const float share = static_cast<float>(totalSickHits) / static_cast<float>(totalNoteHits);
    // Round to 4 decimals with halves to even, as a double; nearbyint follows the default
    // round-to-nearest-even mode.
    const double scaled = static_cast<double>(share) * 10000.0;
    // 2 of 3 becomes about 6666.67, then 6667 and 0.6667, so the result is about 66.67.
    const double rounded = std::nearbyint(scaled) / 10000.0;
    return static_cast<float>(rounded) * 100.0f;
}

std::string ScoreLine::FormatAccuracy(float accuracy) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(accuracy));
    std::string s = buf;
    // A negative zero would otherwise show its sign.
    if (s == "-0") {
        s = "0";
    }
    return s;
}

std::string ScoreLine::Text(int currentScore, float accuracy, int currentSickCombo,
                            int highestSickCombo, int missedHits) {
    return "Score: " + std::to_string(currentScore) + " Accuracy: " + FormatAccuracy(accuracy) +
           "% Combo: " + std::to_string(currentSickCombo) + " (" +
           std::to_string(highestSickCombo) + ") Misses: " + std::to_string(missedHits);
}

} // namespace Marrowbeat
