/*
 * Checks the step grid behind a chart: toggles are switched on by hand, UpdateList turns a lane's
 * toggles into note times, holds and values, and ChartFromPages writes the pages out as JSON. The
 * other tests cover paging limits, the hold counter of a single toggle and clearing the shown
 * page.
 */
#include "editors/SectionPages.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

TEST(SectionPagesTest, FirstStepOfTheSongReadsAsPointOne) {
    SectionLane lane;
    lane.toggles[0].isOn = true;
    lane.UpdateList();
    ASSERT_EQ(lane.noteTime.size(), 16u);
    // Steps that are off read 0, so a first step at position 0 would look the same as an empty
    // one; 0.1 keeps it apart.
    EXPECT_FLOAT_EQ(lane.noteTime[0], 0.1f);
    for (std::size_t i = 1; i < 16; ++i) {
        EXPECT_EQ(lane.noteTime[i], 0.0f) << i;
    }
    EXPECT_EQ(lane.Values[0], true);
}

TEST(SectionPagesTest, PositionsCountDown150AStepAnd2400ASection) {
    SectionBook book;
    SectionLane &up = book.sectionView[3].lanes[2];
    up.toggles[5].isOn = true;
    up.toggles[5].HoldNoteTime = 3;
    up.UpdateList();
    // Page 3 and step 5 give -(3 * 2400 + 5 * 150) = -7950.
    EXPECT_FLOAT_EQ(up.noteTime[5], -7950.0f);
    EXPECT_EQ(up.HoldTime[5], 3);
    SectionLane &left = book.sectionView[1].lanes[0];
    left.toggles[0].isOn = true;
    left.UpdateList();
    EXPECT_FLOAT_EQ(left.noteTime[0], -2400.0f); // only the song's first step is 0.1
}

TEST(SectionPagesTest, PagesStopAtTheEnds) {
    SectionBook book;
    book.SubtractSectionId();
    EXPECT_EQ(book.sectionId, 0);
    // More calls than there are pages, so the counter has to hold at the last index, 98.
    for (int i = 0; i < 120; ++i) {
        book.AddSectionId();
    }
    EXPECT_EQ(book.sectionId, 98);
    EXPECT_EQ(book.highestSectionIdSelected, 98);
}

TEST(SectionPagesTest, SwitchingOffZeroesTheHoldButKeepsItsMarkers) {
    StepToggle t;
    t.isOn = true;
    t.AddToCounter();
    t.AddToCounter();
    EXPECT_EQ(t.HoldNoteTime, 2);
    EXPECT_EQ(t.markers, 2);
    t.isOn = false;
    t.Settle();
    EXPECT_EQ(t.HoldNoteTime, 0);
    EXPECT_EQ(t.markers, 2);
    // The markers outlive the hold count until this call removes them.
    t.AddUiElement();
    EXPECT_EQ(t.markers, 0);
    t.SubtractFromCounter();
    EXPECT_EQ(t.HoldNoteTime, 0);
}

TEST(SectionPagesTest, ClearingThePageSwitchesEveryLaneOff) {
    SectionBook book;
    for (SectionLane &lane : book.Shown().lanes) {
        lane.toggles[7].isOn = true;
    }
    book.CallFuncion();
    for (const SectionLane &lane : book.Shown().lanes) {
        for (bool on : lane.Values) {
            EXPECT_FALSE(on);
        }
    }
}

TEST(SectionPagesTest, TheChartHasOneSectionPerPageUpToTheLastNote) {
    SectionBook book;
    book.sectionView[0].lanes[3].toggles[2].isOn = true;
    book.sectionView[2].lanes[1].toggles[15].isOn = true;
    book.sectionView[2].lanes[1].toggles[15].HoldNoteTime = 1;
    book.sectionView[2].mustHitSection = false;
    for (SectionId &page : book.sectionView) {
        for (SectionLane &lane : page.lanes) {
            lane.UpdateList();
        }
    }
    ChartSettings settings;
    settings.song = "Test";
    settings.bpm = 120; // a step is 125 ms
    const std::string json = ChartFromPages(book, settings);
    // Page 0, step 2, lane 3 with no hold: 2 * 125 = 250 ms.
    EXPECT_NE(json.find("\"sectionNotes\":[[250,3,0]]"), std::string::npos) << json;
    // Page 2, step 15 is step 2 * 16 + 15 = 47 of the song, so 47 * 125 = 5875 ms, and a hold of
    // one step lasts 125 ms.
    EXPECT_NE(json.find("\"mustHitSection\":false,\"typeOfSection\":0,\"lengthInSteps\":16,"
                        "\"sectionNotes\":[[5875,1,125]]"),
              std::string::npos)
        << json;
    // The empty page 1 still counts, while the pages after the last note are left out.
    EXPECT_NE(json.find("\"sections\":3"), std::string::npos) << json;
}

} // namespace
} // namespace Marrowbeat
