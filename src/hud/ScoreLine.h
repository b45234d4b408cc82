// The score line of the HUD: accuracy and its exact text.
#pragma once

#include <string>

namespace Marrowbeat {

class ScoreLine final {
public:
    // Share of judged notes rated Sick, in percent, rounded to two decimals (halves to even).
    static float Accuracy(int totalSickHits, int totalNoteHits);
    // The accuracy as shown: at most 7 significant digits, no trailing zeros.
    static std::string FormatAccuracy(float accuracy);
    // "Score: {0} Accuracy: {1}% Combo: {2} ({3}) Misses: {4}"
    static std::string Text(int currentScore, float accuracy, int currentSickCombo,
                            int highestSickCombo, int missedHits);
};

} // namespace Marrowbeat
