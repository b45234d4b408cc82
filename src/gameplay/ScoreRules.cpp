/*
 * Applies one judgement at a time to counters and a health value owned by the caller. Both methods
 * raise totalNoteHits, so it counts every judged note or press, hit or missed. The health is not
 * limited here; HealthBar::Update clamps its own each frame.
 */
#include "gameplay/ScoreRules.h"

namespace Marrowbeat {

void ScoreRules::Hit(PlayerStat &stats, int &hp, Rating rating) {
    stats.totalNoteHits += 1;
    switch (rating) {
    case Rating::Sick:
        hp += 5;
        stats.currentSickCombo += 1;
        stats.currentScore += 10;
        stats.totalSickHits += 1;
        break;
    case Rating::Good:
        hp += 2;
        stats.currentSickCombo += 1;
        stats.currentScore += 5;
        break;
    case Rating::Bad:
        hp += 1;
        // Bad still extends the combo; of the ratings, only Shit resets it.
        stats.currentSickCombo += 1;
        stats.currentScore += 1;
        break;
    case Rating::Shit:
        hp -= 2;
        stats.currentSickCombo = 0;
        break;
    }
    if (stats.currentSickCombo > stats.highestSickCombo) {
        stats.highestSickCombo = stats.currentSickCombo;
    }
    stats.hitNotes += 1;
}

void ScoreRules::Miss(PlayerStat &stats, int &hp, bool mustHit) {
    if (mustHit) {
        hp -= 5;
    }
    stats.currentScore -= 5;
    stats.currentSickCombo = 0;
    stats.missedHits += 1;
    stats.totalNoteHits += 1;
}

} // namespace Marrowbeat
