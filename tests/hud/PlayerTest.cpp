#include "common/GameplayRig.h"

#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "formats/PlayerStat.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MbTest {
namespace {

using namespace Marrowbeat;

class PlayerTest : public GameplayRig {
protected:
    // The rig has to exist before the song can start. The two frames take the tests past the first
    // refresh, before which lane buttons are ignored.
    void SetUp() override {
        GameplayRig::SetUp();
        StartPlaying();
        Step(2);
    }
    // Note times are absolute milliseconds on this stopwatch, so Now() + 50 means a note due in 50
    // ms.
    float Now() const { return static_cast<float>(song->stopwatch.ElapsedMilliseconds()); }
    // Leaves the key down after the frame; a test that wants the receptor back to normal has to
    // call Release.
    void Press(int key) {
        Engine::Input::QueueKey(key, true);
        Step(1);
    }
    void Release(int key) {
        Engine::Input::QueueKey(key, false);
        Step(1);
    }
};

TEST_F(PlayerTest, APressInTheWindowHitsTheLaneNote) {
    NoteObject &n = AddNote(1, 1, Now() + 50.0f);
    // The reference dangles once the note is destroyed, so the handle is what tells safely that it
    // has gone.
    Engine::Handle<NoteObject> h(&n);
    Press(Player::downArrowKey);
    EXPECT_TRUE(song->player1NotesObjects[1].empty());
    EXPECT_EQ(health->playerOneStats.hitNotes, 1);
    EXPECT_TRUE(p1Receptors[1]->IsInState("Hit"));
    Release(Player::downArrowKey);
    EXPECT_TRUE(p1Receptors[1]->IsInState("Normal"));
    EXPECT_FALSE(h);
}

TEST_F(PlayerTest, APressOutsideTheWindowMissesAndLeavesTheNote) {
    // A note 400 ms away is too early to hit, yet the press still costs a miss and health. Health
    // ends at 45 here, against 50 after the stray press on an empty lane further down.
    AddNote(1, 2, Now() + 400.0f);
    Press(Player::upArrowKey);
    EXPECT_EQ(song->player1NotesObjects[2].size(), 1u);
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
    EXPECT_EQ(health->hp, 45);
    EXPECT_TRUE(p1Receptors[2]->IsInState("Pressed"));
}

TEST_F(PlayerTest, GhostTappingForgivesAStrayPress) {
    GlobalDataRudiv::ghostTapping = true;
    Press(Player::leftArrowKey);
    EXPECT_EQ(health->playerOneStats.missedHits, 0);
    EXPECT_TRUE(p1Receptors[0]->IsInState("Pressed"));
    GlobalDataRudiv::ghostTapping = false;
}

TEST_F(PlayerTest, AStrayPressOnAnEmptyLaneMissesThePlaceholder) {
    // A combo above zero is needed to see that the miss resets it.
    health->playerOneStats.currentSickCombo = 4;
    Press(Player::rightArrowKey);
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
    EXPECT_EQ(health->playerOneStats.currentScore, -5);
    EXPECT_EQ(health->playerOneStats.currentSickCombo, 0);
    EXPECT_EQ(health->hp, 50);
}

TEST_F(PlayerTest, AHeldKeyTakesHoldPiecesWhenDueAndNeverEarlier) {
    GlobalDataRudiv::ghostTapping = true; // the first press must not judge the piece itself
    // The two pieces fall due 200 and 325 ms from now, far enough off that several frames pass
    // with the key held and nothing taken.
    const float due = Now() + 200.0f;
    AddNote(1, 0, due, true);
    AddNote(1, 0, due + 125.0f, true);
    // Queued without a step, so the loop observes every frame from the press onward.
    Engine::Input::QueueKey(Player::leftArrowKey, true);
    long long takenAt = -1;
    // Stops at the first frame that takes a piece, or after 60 frames, about a second. If none is
    // taken, takenAt stays -1 and the assertion below fails.
    for (int i = 0; i < 60 && song->player1NotesObjects[0].size() == 2; ++i) {
        Step(1);
        if (song->player1NotesObjects[0].size() < 2) {
            takenAt = song->stopwatch.ElapsedMilliseconds();
        }
    }
    ASSERT_GE(takenAt, 0);
    EXPECT_GE(static_cast<float>(takenAt), due);
    // One frame lasts about 16.7 ms, so this bound demands the first frame at or after the due
    // time.
    EXPECT_LT(static_cast<float>(takenAt), due + 17.0f);
    // Ten frames are about 167 ms, enough for the second piece, due 125 ms after the first.
    Step(10);
    EXPECT_TRUE(song->player1NotesObjects[0].empty());
    // Hold pieces are never rated.
    EXPECT_EQ(health->playerOneStats.hitNotes, 0);
    Release(Player::leftArrowKey);
    GlobalDataRudiv::ghostTapping = false;
}

TEST_F(PlayerTest, PlayingTheOpponentUsesOnlyTheSecondaryKeys) {
    Player::playAsEnemy = true;
    AddNote(2, 1, Now() + 40.0f);
    Press(Player::downArrowKey);
    EXPECT_EQ(song->player2NotesObjects[1].size(), 1u);
    Release(Player::downArrowKey);
    // This is the third frame since the note was added, about 50 ms on, so a note set 40 ms ahead
    // is only some 10 ms late and can still be hit.
    Press(Player::secDownArrowKey);
    EXPECT_TRUE(song->player2NotesObjects[1].empty());
    EXPECT_TRUE(p2Receptors[1]->IsInState("Hit"));
    Release(Player::secDownArrowKey);
    Player::playAsEnemy = false;
}

// A press takes the hold piece due on its lane (the lane is down) and hits the note behind
// it: it is judged against the lane's first note at its moment, not the one it just took.
TEST_F(PlayerTest, APressThatTakesAHoldPieceHitsTheNoteBehindIt) {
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
TEST_F(PlayerTest, ALaneButtonAndAKeyInOneFrameJudgeTwoNotesInTurn) {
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

TEST_F(PlayerTest, LaneButtonsJudgeLikeKeys) {
    NoteObject &n = AddNote(1, 3, Now() + 30.0f);
    (void)n;
    Step(1); // the refresh that makes it the lane note
    player->rightHasClicked();
    Step(1); // judged with the frame's other lane events
    EXPECT_TRUE(song->player1NotesObjects[3].empty());
    player->leftHasClicked(); // empty lane, ghost tapping off
    Step(1);
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
}

TEST_F(PlayerTest, WhilePausedNeitherKeysNorLaneButtonsAreJudged) {
    AddNote(1, 1, Now() + 50.0f);  // in the window
    AddNote(1, 2, Now() + 400.0f); // a press on this lane would be a miss
    song->PauseSong();
    Step(1);
    // A copy, not a reference, so that later changes to the live statistics would show up in the
    // comparison.
    const PlayerStat before = health->playerOneStats;
    const int hp = health->hp;
    for (int key : {Player::downArrowKey, Player::upArrowKey, Player::secLeftArrowKey}) {
        Press(key);
        Release(key);
    }
    player->upHasClicked();
    player->downHasClicked();
    EXPECT_EQ(health->playerOneStats, before);
    EXPECT_EQ(health->hp, hp);
    EXPECT_EQ(song->player1NotesObjects[1].size(), 1u);
    EXPECT_EQ(song->player1NotesObjects[2].size(), 1u);
    // Once the song goes on, the same press hits again.
    song->ContinueSong();
    // The paused frames above add up to over 100 ms, but the stopwatch stood still, so the note is
    // still inside its window.
    Press(Player::downArrowKey);
    EXPECT_EQ(health->playerOneStats.hitNotes, 1);
}

TEST_F(PlayerTest, TheJudgementLogSaysWhatHappened) {
    const std::filesystem::path file =
        std::filesystem::path(MB_BINARY_DIR) / "player-tests-judgements.txt";
    ASSERT_TRUE(JudgementLog::Open(file.string()));
    // A stray press on the Up lane (nothing in it), then a hold: its head hit, one piece
    // taken while held, and one taken up to the release.
    Press(Player::upArrowKey);
    Release(Player::upArrowKey);
    const float head = Now() + 20.0f;
    AddNote(1, 3, head);
    AddNote(1, 3, head + 20.0f, true);
    AddNote(1, 3, head + 60.0f, true);
    Step(1);
    Press(Player::rightArrowKey);
    StepUntilStopwatch(static_cast<long long>(head) + 25);
    // Let go 1 ms after the last piece is due, during the frame that first sees it due: it
    // is taken at the release's own moment.
    StepUntilStopwatch(static_cast<long long>(head) + 45);
    const auto releaseMs = static_cast<std::int64_t>(head) + 61;
    Engine::Input::QueueKey(Player::rightArrowKey, false,
                            Engine::Input::clockNanoseconds() +
                                (releaseMs - song->stopwatch.ElapsedMilliseconds()) * 1'000'000);
    Step(1);
    JudgementLog::Close();

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("hit ", 0) == 0 || line.rfind("miss ", 0) == 0) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("miss side=2 lane=2 hold=0 placeholder=1", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" press="), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("lane=3 hold=0"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" press="), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(" rating=Sick"), std::string::npos) << lines[1];
    // Hold pieces are not rated; the one taken while held has no moment of its own.
    EXPECT_NE(lines[2].find("lane=3 hold=1"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find(" rating="), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].find(" press="), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("lane=3 hold=1"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find(" rating="), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].find(" press="), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find(" release="), std::string::npos) << lines[3];
}

// Neither StartPlaying nor a step has run, so no lane has a current note and the click must leave
// statistics and receptor untouched.
TEST_F(GameplayRig, ALaneButtonBeforeTheFirstRefreshIsIgnored) {
    player->downHasClicked();
    EXPECT_EQ(health->playerOneStats, PlayerStat{});
    EXPECT_TRUE(p1Receptors[1]->IsInState("Normal"));
}

TEST_F(GameplayRig, BotPlayReadsNoKeys) {
    Player::demoMode = true;
    StartPlaying();
    // The note is about five seconds off, so if the key were read, the press would count as a
    // miss.
    AddNote(1, 0, 5000.0f);
    Engine::Input::QueueKey(Player::leftArrowKey, true);
    Step(2);
    EXPECT_EQ(health->playerOneStats.missedHits, 0);
    Player::demoMode = false;
}

TEST_F(GameplayRig, PauseStopsTheStopwatchAndMusicAndContinueResumesThem) {
    StartPlaying();
    Step(30);
    song->PauseSong();
    Step(1);
    const long long stopped = song->stopwatch.ElapsedMilliseconds();
    const float at = song->inst->time();
    Step(60);
    EXPECT_EQ(song->stopwatch.ElapsedMilliseconds(), stopped);
    EXPECT_FLOAT_EQ(song->inst->time(), at);
    EXPECT_FALSE(song->inst->isPlaying());
    song->ContinueSong();
    Step(30);
    // Thirty frames are about 500 ms; asking for more than 400 leaves room for the frame in which
    // playing resumes.
    EXPECT_GT(song->stopwatch.ElapsedMilliseconds(), stopped + 400);
    EXPECT_GT(song->inst->time(), at + 0.4f);
    EXPECT_TRUE(song->inst->isPlaying());
}

TEST_F(GameplayRig, PausedNotesStandFurtherDownTheTrack) {
    StartPlaying();
    NoteObject &n = AddNote(2, 0, 900.0f);
    Step(10);
    const float playingY = n.transform().position().y;
    song->PauseSong();
    Step(2);
    const float pausedY = n.transform().position().y;
    // 1964 ms further down at 0.01125 units a millisecond (speed 2), less the camera offset.
    EXPECT_NEAR(playingY - pausedY, 1964.0f * 0.01125f, 0.3f);
}

TEST_F(GameplayRig, SideTwoNotesPlayThemselvesAndUserNotesAreLostWhenLate) {
    StartPlaying();
    AddNote(2, 0, 100.0f);
    AddNote(1, 0, 100.0f);
    Step(4); // about 67 ms
    EXPECT_EQ(song->player2NotesObjects[0].size(), 1u);
    Step(4); // past 100 ms: the opponent's note is taken
    EXPECT_TRUE(song->player2NotesObjects[0].empty());
    // At about 133 ms the user's note is only some 33 ms late, so it stays open to a press while
    // the opponent's has already gone.
    EXPECT_EQ(song->player1NotesObjects[0].size(), 1u);
    Step(12); // past 235 ms: the user's note is lost
    EXPECT_TRUE(song->player1NotesObjects[0].empty());
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
}

} // namespace
} // namespace MbTest
