// Scoring and health of one play: the one place the results of judgement go. It keeps the
// counters, the health and the ratings' counts and decides the defeat the moment health
// reaches its minimum; the health bar and the score line only show it, and re-judging a
// replay without the game (mbtool replay-check) keeps one the same way.
#pragma once

#include "formats/PlayerStat.h"
#include "gameplay/Rating.h"
#include "hud/HealthRules.h"

#include <string>

namespace Marrowbeat {

class PlayScore {
public:
    PlayerStat stats{};
    int hp = HealthRules::kStart;
    int sick = 0, good = 0, bad = 0, shit = 0;

    // Whether health at its minimum ends the song (not in practice: there the health stops
    // at its minimum and the song goes on).
    PlayScore() = default;
    explicit PlayScore(bool defeatEndsSong) : defeatEndsSong_(defeatEndsSong) {}

    // A head note of the user's singer hit with this rating (hold pieces count for nothing).
    void Hit(Rating rating);
    // A miss: a lost note or a press that found nothing; the health only falls for a note
    // of the user's singer.
    void Miss(bool singersNote);
    // From the judgement that took the health to its minimum on (when that ends the song):
    // nothing more is judged.
    bool defeated() const { return defeated_; }
    // " score=.. combo=.. hp=..": the counters as the judgement log shows them.
    std::string Tally() const;

private:
    void Settle();
    bool defeatEndsSong_ = true;
    bool defeated_ = false;
};

} // namespace Marrowbeat
