/*
 * Drives the song object of the gameplay rig from chart JSON to the end of a song. Charts go
 * through GenerateSong, which fills one lane list per side and lane. Hits and misses are then
 * reported directly with NoteHit and NoteMiss, and the results are read back from the health bar,
 * the score line, the lanes and the receptor animations. Step runs frames, which the timed
 * animations, object destruction and scene changes need before they show.
 */
#include "common/GameplayRig.h"

#include "chart/ChartError.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PointerEventData.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "hud/HealthBar.h"
#include "hud/LaneButton.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"

#include <gtest/gtest.h>

namespace MbTest {
namespace {

using namespace Marrowbeat;

// Collects a lane's strum times in list order. Notes still waiting as records have no object and
// would be absent from live(), so they are turned into objects first.
std::vector<float> Times(LaneList &lane) {
    lane.MaterialiseAll();
    std::vector<float> out;
    for (NoteObject *n : lane.live()) {
        out.push_back(n->strumTime);
    }
    return out;
}

class GenerationTest : public GameplayRig {};

TEST_F(GenerationTest, SidesLanesHoldPiecesAndOrder) {
    // At 100 bpm a beat is 600 ms and a hold step a quarter of it, 150 ms. Hold lengths count
    // whole steps only: 449 ms gives two pieces after the head at 1000 (1150 and 1300), while 450
    // ms gives three after the one at 900. Lane numbers from 4 up belong to the other side, so 5
    // in a must-hit section is lane 1 of side two, and 4 in the other section is lane 0 of side
    // one.
    song->jsonDir = ChartJson(100, 2,
                              {
                                  {true, {{1000, 0, 449}, {500, 1, 0}, {500, 5, 0}}},
                                  {false, {{200, 0, 0}, {900, 4, 0}, {900, 0, 450}}},
                              });
    song->GenerateSong();
    EXPECT_FLOAT_EQ(Songdata::susStepCrotchet, 150.0f);
    EXPECT_EQ(Times(song->player1NotesObjects[0]), (std::vector<float>{900, 1000, 1150, 1300}));
    EXPECT_EQ(Times(song->player1NotesObjects[1]), (std::vector<float>{500}));
    EXPECT_EQ(Times(song->player2NotesObjects[1]), (std::vector<float>{500}));
    EXPECT_EQ(Times(song->player2NotesObjects[0]),
              (std::vector<float>{200, 900, 1050, 1200, 1350}));
    // Index 0 is the plain note at 900, although the chart lists it after the hold. The hold
    // therefore takes indices 1 to 3: head, body piece, end piece.
    LaneList &lane = song->player1NotesObjects[0];
    EXPECT_FALSE(lane[1]->susNote);
    EXPECT_TRUE(lane[2]->susNote);
    EXPECT_FALSE(lane[2]->lastSusNote);
    EXPECT_TRUE(lane[3]->susNote);
    EXPECT_TRUE(lane[3]->lastSusNote);
    for (NoteObject *n : lane.live()) {
        EXPECT_TRUE(n->mustHit);
        EXPECT_FALSE(n->dummyNote);
        EXPECT_EQ(n->type, 0);
        EXPECT_FLOAT_EQ(n->ScrollSpeed(), -2.5f);
    }
    // The body piece is stretched, the end piece keeps its scale.
    EXPECT_GT(lane[2]->transform().localScale.y, 1.0f);
    EXPECT_FLOAT_EQ(lane[3]->transform().localScale.y, 1.0f);
    // The piece at 1350 is the end of the last chart note and also the latest time on either side.
    EXPECT_EQ(song->lastNote, song->player2NotesObjects[0][4]);
}

TEST_F(GenerationTest, EqualTimesKeepChartOrder) {
    // At 120 bpm a step is 125 ms, so the first note is a head at 300 with one piece at 425. Lane
    // 4 of the second section lands in the same lane, also at 300, which leaves a tie that time
    // alone cannot settle.
    song->jsonDir = ChartJson(120, 1, {{true, {{300, 0, 125}}}, {false, {{300, 4, 0}}}});
    song->GenerateSong();
    LaneList &lane = song->player1NotesObjects[0];
    ASSERT_EQ(lane.size(), 3u);
    // The head of the first section was met first and stays first.
    EXPECT_LT(lane[0]->generationOrder, lane[1]->generationOrder);
    EXPECT_FALSE(lane[0]->susNote);
    EXPECT_FALSE(lane[1]->susNote);
    EXPECT_TRUE(lane[2]->susNote);
}

TEST_F(GenerationTest, NegativeTypeStopsTheSong) {
    Engine::Log::Capture capture;
    song->jsonDir = ChartJson(120, 1, {{true, {{100, 0, 0}, {200, -1, 0}, {300, 1, 0}}}});
    // The chart's rules are checked before any note is made (the song's setup turns the
    // error into the refusal on screen).
    try {
        song->GenerateSong();
        ADD_FAILURE() << "a note in no lane was played";
    } catch (const ChartError &e) {
        EXPECT_NE(std::string(e.what()).find("section 0, note 1: Invalid note data."),
                  std::string::npos)
            << e.what();
    }
    // The notes before and after the bad one are valid, so two empty lanes show that the refusal
    // came before any note was made.
    EXPECT_TRUE(song->player1NotesObjects[0].empty());
    EXPECT_TRUE(song->player1NotesObjects[1].empty());
    Step(300);
    EXPECT_FALSE(song->songStarted);
}

TEST_F(GenerationTest, TempoChangesAreCollectedAndApplied) {
    Engine::Log::Capture capture;
    // Only the third section, index 2, carries a tempo. Generating the song just records the
    // change; bpm stays at 100 until CheckSectionEvent runs with that section as the current one.
    song->jsonDir = ChartJson(100, 1, {{true, {}}, {false, {}}, {true, {}, 150}});
    song->GenerateSong();
    ASSERT_EQ(song->bpmChangeEvents.size(), 1u);
    EXPECT_EQ(song->bpmChangeEvents[0].sectionID, 2);
    EXPECT_FLOAT_EQ(song->bpmChangeEvents[0].newBpm, 150.0f);
    EXPECT_TRUE(capture.Contains("Bpm Change Found at section 2, adding event..."));
    Songdata::currSection = 1;
    song->CheckSectionEvent();
    EXPECT_FLOAT_EQ(Songdata::bpm, 100.0f);
    Songdata::currSection = 2;
    song->CheckSectionEvent();
    EXPECT_FLOAT_EQ(Songdata::bpm, 150.0f);
    EXPECT_TRUE(
        capture.Contains("Reached BpmChangeEvent at section 2, changing bpm from 100 to 150..."));
}

TEST_F(GenerationTest, TempoChangeWithoutTempoIsAnError) {
    // The section asks for a tempo change but gives 0 as the tempo.
    song->jsonDir = ChartJson(100, 1, {{true, {{100, 0, 0}}, 0, true}});
    EXPECT_THROW(song->GenerateSong(), ChartError);
}

TEST_F(GenerationTest, BrokenChartThrows) {
    // First a text that breaks off in the middle, then valid JSON that holds no song. Only the
    // common exception base is required, as the two may fail in different ways.
    song->jsonDir = "{\"song\": {\"notes\": [";
    EXPECT_THROW(song->GenerateSong(), std::exception);
    song->jsonDir = "{}";
    EXPECT_THROW(song->GenerateSong(), std::exception);
}

struct HitCase {
    float early; // strumTime minus stopwatch: positive is early, negative late
    Rating rating;
    // Expected values after the hit, which starts from 50 health, a combo of 3 and no score.
    int hp, combo, score, sick;
};

class NoteHitTest : public GameplayRig, public ::testing::WithParamInterface<HitCase> {};

TEST_P(NoteHitTest, RatesAndScoresSideOneNotes) {
    const HitCase c = GetParam();
    // The starting state is set in the song's score but read back from the health bar, so the
    // checks also cover the hand-over from one to the other.
    song->score.hp = 50;
    song->score.stats.currentSickCombo = 3;
    song->score.stats.highestSickCombo = 3;
    NoteObject &n =
        AddNote(1, 2, static_cast<float>(song->stopwatch.ElapsedMilliseconds()) + c.early);
    // A Sick hit flips this flag and the other ratings leave it alone, so the check needs the
    // value from before the hit.
    const bool splashBefore = splashes[2]->GetBool("Hit");
    song->NoteHit(&n);
    const PlayerStat &s = health->playerOneStats;
    EXPECT_EQ(health->hp, c.hp);
    EXPECT_EQ(s.currentSickCombo, c.combo);
    EXPECT_EQ(s.currentScore, c.score);
    EXPECT_EQ(s.totalSickHits, c.sick);
    EXPECT_EQ(s.hitNotes, 1);
    EXPECT_EQ(s.totalNoteHits, 1);
    // A Shit hit resets the running combo to 0 but must leave the best one at 3; the other ratings
    // raise both to 4.
    EXPECT_EQ(s.highestSickCombo, std::max(3, c.combo));
    EXPECT_EQ(splashes[2]->GetBool("Hit"), c.rating == Rating::Sick ? !splashBefore : splashBefore);
    EXPECT_TRUE(song->player1NotesObjects[2].empty());
    // The note leaves its lane during the hit itself, but its object goes only with the next
    // frame. The handle then turns false, where a plain pointer would dangle.
    Engine::Handle<NoteObject> h(&n);
    Step(1);
    EXPECT_FALSE(h);
}

// Health changes by +5, +2, +1 and -2 as the hit gets further from the note's time. The last
// rating still counts as a hit note, though it scores nothing and ends the combo.
INSTANTIATE_TEST_SUITE_P(Ratings, NoteHitTest,
                         ::testing::Values(HitCase{40.0f, Rating::Sick, 55, 4, 10, 1},
                                           HitCase{-70.0f, Rating::Good, 52, 4, 5, 0},
                                           HitCase{-100.0f, Rating::Bad, 51, 4, 1, 0},
                                           HitCase{-130.0f, Rating::Shit, 48, 0, 0, 0}));

TEST_F(GameplayRig, SideTwoAndHoldHitsChangeNoCounter) {
    NoteObject &enemy = AddNote(2, 1, 0.0f);
    NoteObject &hold = AddNote(1, 0, 0.0f, true);
    song->NoteHit(&enemy);
    song->NoteHit(&hold);
    // Comparing the whole struct with a fresh one catches a change in any counter, including ones
    // not named here.
    EXPECT_EQ(health->playerOneStats, PlayerStat{});
    EXPECT_EQ(health->hp, 50);
    // The side-2 hit still refreshes the score line.
    EXPECT_EQ(scoreText->text, "Score: 0 Accuracy: 0% Combo: 0 (0) Misses: 0");
    EXPECT_TRUE(song->player2NotesObjects[1].empty());
    EXPECT_TRUE(song->player1NotesObjects[0].empty());
}

// No frame runs between the two reports. Counting both would give 60 health instead of 55.
TEST_F(GameplayRig, ASecondReportOfTheSameHitCountsOnce) {
    NoteObject &n = AddNote(1, 0, 0.0f);
    song->NoteHit(&n);
    song->NoteHit(&n);
    EXPECT_EQ(health->playerOneStats.hitNotes, 1);
    EXPECT_EQ(health->hp, 55);
}

TEST_F(GameplayRig, MissesCostHealthScoreAndCombo) {
    for (int i = 0; i < 3; ++i) {
        NoteObject &n = AddNote(1, i, 0.0f);
        // Each miss takes 5 health and 5 points, so three bring 50 down to 35 and the score to
        // -15.
        song->NoteMiss(&n);
    }
    EXPECT_EQ(health->hp, 35);
    EXPECT_EQ(health->playerOneStats.currentScore, -15);
    EXPECT_EQ(health->playerOneStats.missedHits, 3);
    EXPECT_EQ(health->playerOneStats.totalNoteHits, 3);
    // A miss reported for a press leaves the note pending.
    EXPECT_EQ(song->player1NotesObjects[0].size(), 1u);
    EXPECT_EQ(scoreText->text, "Score: -15 Accuracy: 0% Combo: 0 (0) Misses: 3");
}

TEST_F(GameplayRig, StrayPressCostsScoreAndComboButNoHealth) {
    song->score.stats.currentSickCombo = 7;
    // A press with no note to judge is reported with a placeholder, whose dummyNote flag marks it
    // as no real note. That is why health stays at 50 while the score drops by 5 and the combo of
    // 7 is lost.
    NoteObject *placeholder = player->Placeholder(1, 0);
    ASSERT_TRUE(placeholder->dummyNote);
    EXPECT_FALSE(placeholder->mustHit);
    song->NoteMiss(placeholder);
    EXPECT_EQ(health->hp, 50);
    EXPECT_EQ(health->playerOneStats.currentScore, -5);
    EXPECT_EQ(health->playerOneStats.currentSickCombo, 0);
    EXPECT_EQ(health->playerOneStats.missedHits, 1);
}

TEST_F(GameplayRig, OpponentReceptorReturnsToRestAfterItsLastFlash) {
    song->AnimateNote(2, 1, "Hit");
    Step(6); // 0.1 s
    song->AnimateNote(2, 1, "Hit");
    // By now 0.233 s have passed since the first flash, more than the 0.15 s limit. The receptor
    // is still in Hit only because the second flash started the wait again.
    Step(8); // 0.133 s after the second flash
    EXPECT_TRUE(p2Receptors[1]->IsInState("Hit"));
    Step(2); // past 0.15 s
    EXPECT_TRUE(p2Receptors[1]->IsInState("Normal"));
}

TEST_F(GameplayRig, UserReceptorsStayUntilReleaseOutsideBotPlay) {
    song->AnimateNote(1, 3, "Pressed");
    // Half a second, well past the 0.15 s after which a receptor would go back by itself in demo
    // mode.
    Step(30);
    EXPECT_TRUE(p1Receptors[3]->IsInState("Pressed"));
    Player::demoMode = true;
    song->AnimateNote(1, 3, "Hit");
    Step(12);
    EXPECT_TRUE(p1Receptors[3]->IsInState("Normal"));
}

class HealthBarTest : public GameplayRig {};

TEST_F(HealthBarTest, HealthStaysInRangeAndTheMissThatEmptiesItEndsTheSong) {
    bool loaded = false;
    // Stands in for the game over scene, so the test can see that scene 2 was loaded.
    engine().RegisterScene(2, "GameOverTest", [&loaded](Engine::Scene &) { loaded = true; });
    for (int i = 0; i < 12; ++i) {
        NoteObject &n =
            AddNote(1, i & 3, static_cast<float>(song->stopwatch.ElapsedMilliseconds()));
        song->NoteHit(&n);
    }
    // Twelve Sick hits from 50 would be 110: the health stops at 100 after each one.
    EXPECT_EQ(song->score.hp, 100);
    EXPECT_EQ(health->hp, 100);
    for (int i = 0; i < 19; ++i) {
        NoteObject &n = AddNote(1, i & 3, 0.0f);
        song->NoteMiss(&n);
    }
    // Nineteen misses at 5 each take 95 off the full 100. The twentieth, below, is the one that
    // reaches zero.
    EXPECT_EQ(health->hp, 5);
    EXPECT_FALSE(song->score.defeated());
    NoteObject &last = AddNote(1, 0, 0.0f);
    song->NoteMiss(&last);
    EXPECT_EQ(health->hp, 0);
    EXPECT_TRUE(song->score.defeated());
    // Decided at once: the rest of the frame judges nothing.
    NoteObject &after = AddNote(1, 1, static_cast<float>(song->stopwatch.ElapsedMilliseconds()));
    song->NoteHit(&after);
    song->NoteMiss(&after);
    EXPECT_EQ(health->playerOneStats.hitNotes, 12);
    EXPECT_EQ(health->playerOneStats.missedHits, 20);
    // Reported misses leave their notes in the lane: i = 1, 5, 9, 13 and 17 put five here, and the
    // ignored note makes six. Had its hit been judged, it would have been removed.
    EXPECT_EQ(song->player1NotesObjects[1].size(), 6u);
    // The defeat is known at once, but the scene changes only when a frame runs.
    Step(1);
    EXPECT_TRUE(loaded);
}

} // namespace
} // namespace MbTest

namespace MbTest {
namespace {

// Notes far down the song wait as records: only what shows before the start has objects.
TEST_F(GenerationTest, FarNotesWaitAsRecordsUntilTheirTurn) {
    std::vector<ChartNote> notes;
    for (int i = 0; i < 200; ++i) {
        notes.push_back({500.0 + 250.0 * i, 0, 0});
    }
    song->jsonDir = ChartJson(120, 2, {{true, notes}});
    song->GenerateSong();
    LaneList &lane = song->player1NotesObjects[0];
    // size() counts waiting records as well as notes with objects. The 200 notes run from 500 ms
    // to 50250 ms, so most are far from showing.
    EXPECT_EQ(lane.size(), 200u);
    EXPECT_GT(lane.pendingCount(), 150u);
    EXPECT_GE(lane.live().size(), 1u);
    // Taking the front note by note walks through every record in order.
    float last = -1.0f;
    for (int i = 0; i < 200; ++i) {
        // Once the live notes are used up, front() has to make an object from the next record, so
        // a null here would mean that a waiting note was lost.
        NoteObject *n = lane.front();
        ASSERT_NE(n, nullptr);
        EXPECT_GE(n->strumTime, last);
        last = n->strumTime;
        EXPECT_TRUE(lane.Remove(n));
    }
    EXPECT_TRUE(lane.empty());
}

} // namespace
} // namespace MbTest

namespace MbTest {
namespace {

// A finger still on a lane button while the gameplay scene goes (game over, a retry) lets
// go of its lane without reaching receptors that are already gone.
TEST_F(GenerationTest, ALaneLetGoAfterItsReceptorIsGoneTouchesNothing) {
    Engine::GameObject &canvas = Engine::CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::RectTransform>().Stretch();
    Engine::GameObject &controls = TouchControls::BuildLayout(0, canvas.transform());
    controls.SetActive(true);
    Step(1);
    // Child 1 is the button for lane 1, the lane whose receptors are destroyed below and whose
    // state the player keeps in DownClicked.
    auto *button = controls.transform().GetChild(1)->gameObject().GetComponent<LaneButton>();
    ASSERT_NE(button, nullptr);
    // The mouse stands in for a finger that stays down.
    Engine::Input::QueueMouseButton(0, true, {10, 10});
    Step(1);
    Engine::PointerEventData finger;
    button->OnPointerDown(finger);
    ASSERT_TRUE(button->isHeld());
    Engine::Destroy(p1Receptors[1]->gameObject());
    Engine::Destroy(p2Receptors[1]->gameObject());
    // The frames let the destruction take effect while the button stays held, so the release below
    // happens with both receptors of its lane gone.
    Step(2);
    ASSERT_TRUE(button->isHeld());
    // Switching the layout off lets go of the lane.
    controls.SetActive(false);
    EXPECT_FALSE(button->isHeld());
    EXPECT_FALSE(player->DownClicked);
    // The driver still animates the receptors that are left.
    song->AnimateNote(1, 0, "Pressed");
    Step(2);
    EXPECT_TRUE(p1Receptors[0]->IsInState("Pressed"));
}

} // namespace
} // namespace MbTest
