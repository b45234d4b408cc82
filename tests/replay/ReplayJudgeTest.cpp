// Re-judging a replay without the game: what it refuses, and the frames the replay did not
// keep (no event in them) judged as the game judged them.
#include "replay/ReplayJudge.h"
#include "chart/ZibSong.h"
#include "replay/ReplayFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Marrowbeat::ReplayCounters;
using Marrowbeat::ReplayData;
using Marrowbeat::ReplayEvent;
using Marrowbeat::ReplayJudge;
using Marrowbeat::ZibSong;

// A chart of the singer's notes [time, lane, hold length] at 100 bpm (a step is 150 ms).
ZibSong Chart(const std::string &notes) {
    return ZibSong(R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,)"
                   R"("sectionLengths":[],"song":"Test","notes":[{"mustHitSection":true,)"
                   R"("typeOfSection":0,"lengthInSteps":16,"sectionNotes":[)" +
                       notes + R"(]}],"bpm":100,"sections":0},"bpm":0,"sections":0,"notes":null})",
                   ZibSong::DataReadType::AsRawJson);
}

// A lane of the primary keys going down or up at a note clock, in the frame that began
// there (the frame before it 17 ms earlier).
ReplayEvent Key(int lane, bool down, std::int64_t ms) {
    return ReplayEvent{lane, down, ms, ms * 1'000'000, ms, ms - 17};
}

TEST(ReplayJudgeTest, APlayAsTheOpponentIsRefusedAndTheSamePlayAsTheSingerIsNot) {
    const ZibSong chart = Chart("[1000,0,0]");
    ReplayData replay;
    replay.playAsEnemy = true;
    replay.lastFrameMs = 3000;
    replay.events = {Key(4, true, 1000), Key(4, false, 1040)};
    ReplayCounters counters;
    std::string error;
    EXPECT_FALSE(ReplayJudge::Judge(chart, replay, counters, error));
    EXPECT_EQ(error, "a play as the opponent cannot be re-judged without the game");
    // The singer's notes of such a play are taken at frames the replay does not keep.
    replay.playAsEnemy = false;
    replay.events = {Key(0, true, 1000), Key(0, false, 1040)};
    error.clear();
    ASSERT_TRUE(ReplayJudge::Judge(chart, replay, counters, error)) << error;
    EXPECT_EQ(counters.sick, 1);
    EXPECT_EQ(counters.result, "finished");
}

struct Gap {
    const char *what;
    std::string notes;
    std::vector<ReplayEvent> events;
    int sick, misses, hp;
};

void PrintTo(const Gap &gap, std::ostream *out) {
    *out << gap.what;
}

class ReplayGapTest : public ::testing::TestWithParam<Gap> {};

// Between two recorded frames the game ran many frames without an event: a held lane took
// every hold piece that came due, notes went by unhit, and nothing was judged after a defeat.
TEST_P(ReplayGapTest, FramesWithoutEventsAreJudgedAsTheGameJudgedThem) {
    const Gap &g = GetParam();
    ReplayData replay;
    replay.lastFrameMs = 9000;
    replay.events = g.events;
    ReplayCounters counters;
    std::string error;
    ASSERT_TRUE(ReplayJudge::Judge(Chart(g.notes), replay, counters, error)) << error;
    EXPECT_EQ(counters.sick, g.sick) << g.what;
    EXPECT_EQ(counters.stats.missedHits, g.misses) << g.what;
    EXPECT_EQ(counters.hp, g.hp) << g.what;
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ReplayGapTest,
    ::testing::Values(
        // Pieces at 1150 ... 2500, held from 1000 to 2600: all taken, though no frame was kept
        // in between.
        Gap{"Held", "[1000,0,1500]", {Key(0, true, 1000), Key(0, false, 2600)}, 1, 0, 55},
        // Let go at 1400: the pieces from 1450 on go by unheld.
        Gap{"LetGo", "[1000,0,1500]", {Key(0, true, 1000), Key(0, false, 1400)}, 1, 8, 15},
        // A note pressed over a second after an unpressed one: that one was lost first.
        Gap{"Lost", "[1000,1,0],[2200,0,0]", {Key(0, true, 2200), Key(0, false, 2240)}, 1, 1, 50},
        // Pressed 200 ms before the head note (a miss: too early for it) and held: the head
        // is lost, its pieces are taken as they come.
        Gap{"HeadLostPiecesHeld",
            "[1000,0,600]",
            {Key(0, true, 800), Key(0, false, 1800)},
            0,
            2,
            40}),
    [](const auto &param) { return std::string(param.param.what); });

} // namespace
