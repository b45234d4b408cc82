// Re-judges a replay against a chart without the game: the same timing rules (Judgement),
// the same counters (ScoreRules), the same order of passes as the gameplay scene.
#pragma once

#include "formats/PlayerStat.h"
#include "replay/ReplayFile.h"

#include <string>

namespace Marrowbeat {

class ZibSong;

struct ReplayCounters {
    PlayerStat stats;
    int hp = 50;
    int sick = 0, good = 0, bad = 0, shit = 0;
    // "finished", or "failed" when the health ran out.
    std::string result = "finished";
};

class ReplayJudge final {
public:
    ReplayJudge() = delete;

    // False with the reason when the replay cannot be re-judged here (a play as the
    // opponent, whose own notes are taken at frame times the replay does not keep).
    static bool Judge(const ZibSong &chart, const ReplayData &replay, ReplayCounters &out,
                      std::string &error);
    // {"score":..,"combo":..,"highestCombo":..,...} on one line.
    static std::string Json(const ReplayCounters &counters);
};

} // namespace Marrowbeat
