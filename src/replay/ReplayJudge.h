// Re-judges a replay against a chart without the game: the game's own judging (LaneJudge)
// over the chart's notes, fed the recorded lane events at the frames that judged them.
#pragma once

#include "gameplay/PlayScore.h"
#include "replay/ReplayFile.h"

#include <string>

namespace Marrowbeat {

class ZibSong;

// The play's score as re-judging left it.
struct ReplayCounters : PlayScore {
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
