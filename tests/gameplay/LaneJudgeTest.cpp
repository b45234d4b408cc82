// The play's judging in the gameplay scene: what one frame's events take, in order.
#include "common/GameplayRig.h"

#include "engine/input/Input.h"
#include "formats/PlayerStat.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

#include <gtest/gtest.h>

namespace MbTest {
namespace {

using namespace Marrowbeat;

class LaneJudgeTest : public GameplayRig {
protected:
    void SetUp() override {
        GameplayRig::SetUp();
        StartPlaying();
        Step(2);
    }
    float Now() const { return static_cast<float>(song->stopwatch.ElapsedMilliseconds()); }
};

// A press takes the hold piece due on its lane (the lane is down) and hits the note behind
// it: it is judged against the lane's first note at its moment, not the one it just took.
TEST_F(LaneJudgeTest, APressThatTakesAHoldPieceHitsTheNoteBehindIt) {
    AddNote(1, 0, Now() - 5.0f, true);
    NoteObject &head = AddNote(1, 0, Now() + 30.0f);
    Engine::Handle<NoteObject> h(&head);
    Engine::Input::QueueKey(Player::leftArrowKey, true);
    Step(1);
    EXPECT_TRUE(song->player1NotesObjects[0].empty());
    EXPECT_EQ(health->playerOneStats.hitNotes, 1);
    EXPECT_EQ(health->playerOneStats.missedHits, 0);
    Step(1);
    EXPECT_FALSE(h);
    Engine::Input::QueueKey(Player::leftArrowKey, false);
    Step(1);
}

// Two presses of one lane in one frame: the first hits the lane's note, the second finds the
// next one too far off (a miss), never the note the first took.
TEST_F(LaneJudgeTest, ALaneButtonAndAKeyInOneFrameJudgeTwoNotesInTurn) {
    AddNote(1, 2, Now() + 20.0f);
    AddNote(1, 2, Now() + 600.0f);
    player->LaneButtonEvent(2, true, Engine::Input::clockNanoseconds());
    Engine::Input::QueueKey(Player::upArrowKey, true);
    Step(1);
    EXPECT_EQ(health->playerOneStats.hitNotes, 1);
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
    EXPECT_EQ(song->player1NotesObjects[2].size(), 1u);
    Engine::Input::QueueKey(Player::upArrowKey, false);
    player->LaneButtonEvent(2, false, Engine::Input::clockNanoseconds());
    Step(1);
}

} // namespace
} // namespace MbTest
