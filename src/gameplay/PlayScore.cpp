#include "gameplay/PlayScore.h"

#include "gameplay/ScoreRules.h"
#include "hud/HealthRules.h"

namespace Marrowbeat {

void PlayScore::Hit(Rating rating) {
    if (defeated_) {
        return;
    }
    ScoreRules::Hit(stats, hp, rating);
    ++(rating == Rating::Sick   ? sick
       : rating == Rating::Good ? good
       : rating == Rating::Bad  ? bad
                                : shit);
    Settle();
}

void PlayScore::Miss(bool singersNote) {
    if (defeated_) {
        return;
    }
    ScoreRules::Miss(stats, hp, singersNote);
    Settle();
}

std::string PlayScore::Tally() const {
    return " score=" + std::to_string(stats.currentScore) +
           " combo=" + std::to_string(stats.currentSickCombo) + " hp=" + std::to_string(hp);
}

void PlayScore::Settle() {
    // The health stays in its range after every result, so what is shown, logged and
    // recorded is the health that decides.
    hp = HealthRules::Clamp(hp);
    if (defeatEndsSong_ && HealthRules::Defeated(hp)) {
        defeated_ = true;
    }
}

} // namespace Marrowbeat
