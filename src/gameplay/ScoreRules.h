// What a hit or a miss of the user's singer does to the counters and the health: one rule
// for the game and for re-judging a replay without it.
#pragma once

#include "formats/PlayerStat.h"
#include "gameplay/Rating.h"

namespace Marrowbeat {

class ScoreRules final {
public:
    ScoreRules() = delete;

    // A head note of the user hit with this rating (hold pieces count for nothing).
    static void Hit(PlayerStat &stats, int &hp, Rating rating);
    // A miss: a lost note or a press that found nothing. The health only falls for a note of
    // the user's singer (mustHit); the counters change for every miss.
    static void Miss(PlayerStat &stats, int &hp, bool mustHit);
};

} // namespace Marrowbeat
