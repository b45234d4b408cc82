#include "editors/ChartDocument.h"

#include "chart/ChartError.h"
#include "chart/ZibSong.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowbeat {
namespace {

// A chart at 120 bpm (sections of 2000 ms): section 0 the player's with a Down (type 1) and
// an opponent's Up (type 6), section 1 the opponent's with its Left (type 0).
const char *kChart =
    R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,"sectionLengths":[],)"
    R"("song":"Test","notes":[)"
    R"({"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[[500,1,0],[750,6,250]]},)"
    R"({"mustHitSection":false,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[[2500,0,0]]}],)"
    R"("bpm":120,"sections":2},"bpm":120,"sections":2,"notes":null})";

std::vector<std::string> Describe(const std::vector<ChartNote> &notes) {
    std::vector<std::string> out;
    for (const ChartNote &n : notes) {
        out.push_back(n.time.ToString() + "/" + std::to_string(n.column) + "/" +
                      n.length.ToString());
    }
    return out;
}

// Each note as the file holds it: section:time/type/length.
std::vector<std::string> Written(const std::string &text) {
    const ZibSong song(text, ZibSong::DataReadType::AsRawJson);
    std::vector<std::string> out;
    for (std::size_t s = 0; s < song.Sections.size(); ++s) {
        for (const auto &n : song.Sections[s].Notes) {
            out.push_back(std::to_string(s) + ":" + n->Time.ToString() + "/" +
                          std::to_string(static_cast<int>(n->Type)) + "/" + n->Length.ToString());
        }
    }
    return out;
}

TEST(ChartDocumentTest, NotesKeepTheirSideWhenTheSectionChangesHands) {
    ChartDocument doc(kChart, "test.json");
    EXPECT_EQ(Describe(doc.Notes()),
              (std::vector<std::string>{"500/5/0", "750/2/250", "2500/0/0"}));
    doc.SetSectionMustHit(0, false);
    // The same notes; section 0 now types the player's Down as the other side's (5).
    EXPECT_EQ(Describe(doc.Notes()),
              (std::vector<std::string>{"500/5/0", "750/2/250", "2500/0/0"}));
    EXPECT_EQ(Written(doc.Text()),
              (std::vector<std::string>{"0:500/5/0", "0:750/2/250", "1:2500/0/0"}));
}

TEST(ChartDocumentTest, ATempoChangeMovesNotesToTheSectionTheirTimeFallsIn) {
    ChartDocument doc(kChart, "test.json");
    std::vector<ChartNote> notes = doc.Notes();
    notes.push_back(ChartDocument::Make(6500, 7));
    doc.SetNotes(notes);
    // At 120 bpm 6500 ms is in section 3 (6000 to 8000): sections 2 and 3 are added, the
    // opponent's like the last one, so the player's Right is typed 7 there.
    ASSERT_EQ(doc.sectionCount(), 4);
    EXPECT_EQ(Written(doc.Text()).back(), "3:6500/7/0");
    // From section 1 on at 60 bpm: section 1 is 2000-6000, section 2 from 6000.
    ASSERT_TRUE(doc.SetSectionTempo(1, 60));
    EXPECT_DOUBLE_EQ(doc.SectionStartMs(2), 6000.0);
    EXPECT_DOUBLE_EQ(doc.SectionStartMs(3), 10000.0);
    EXPECT_EQ(Written(doc.Text()),
              (std::vector<std::string>{"0:500/1/0", "0:750/6/250", "1:2500/0/0", "2:6500/7/0"}));
    const ZibSong written(doc.Text(), ZibSong::DataReadType::AsRawJson);
    EXPECT_EQ(written.Sections[1].ChangeBpm(), true);
    EXPECT_EQ(written.Sections[1].NewBpm(), 60);
    EXPECT_EQ(written.Sections[2].ChangeBpm(), std::nullopt);
    // Taken back, the note is in section 3 again; a tempo of 0 is refused.
    ASSERT_TRUE(doc.SetSectionTempo(1, std::nullopt));
    EXPECT_EQ(Written(doc.Text()).back(), "3:6500/7/0");
    EXPECT_FALSE(doc.SetSectionTempo(1, 0));
    EXPECT_FALSE(doc.SetSongBpm(0));
}

TEST(ChartDocumentTest, SnapsRowsAndBeatsFollowTheTempoOfEachSection) {
    ChartDocument doc(kChart, "test.json");
    ASSERT_TRUE(doc.SetSectionTempo(1, 60));
    struct Case {
        double ms;
        int snap;
        double snapped;
    };
    const Case cases[] = {
        {140, 4, 0},     {300, 4, 500},       {140, 12, 166.667}, {90, 16, 125},
        {2600, 8, 2500}, {2400, 12, 2333.33}, {1990, 64, 2000},   {5990, 48, 6000},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(doc.Snap(c.ms, c.snap), c.snapped, 0.01) << c.ms << " at " << c.snap;
    }
    // A row before 2000 is one of section 0's (125 ms at 16), one after it section 1's (250).
    EXPECT_NEAR(doc.StepRow(2000, 16, -1), 1875, 0.01);
    EXPECT_NEAR(doc.StepRow(2000, 16, 1), 2250, 0.01);
    EXPECT_DOUBLE_EQ(doc.BeatAt(3000), 5.0);
    EXPECT_DOUBLE_EQ(doc.MsAtBeat(5.0), 3000.0);
    EXPECT_EQ(ChartDocument::Make(166.66666, 0).time.ToString(), "166.667");
}

TEST(ChartDocumentTest, PastedNotesKeepTheirBeatsAtAnotherTempo) {
    ChartDocument doc(kChart, "test.json");
    ASSERT_TRUE(doc.SetSectionTempo(1, 60));
    // The Down at beat 1 and the held Up at beat 1.5 (half a beat long), pasted at beat 4.
    const std::vector<ChartNote> all = doc.Notes();
    const std::vector<CopiedNote> copied = doc.Copy({all[0], all[1]});
    EXPECT_EQ(Describe(doc.Place(copied, 2000)),
              (std::vector<std::string>{"2000/5/0", "2500/2/500"}));
}

TEST(ChartDocumentTest, MirrorSwapsLanesOnTheirOwnSide) {
    const int mirrored[8] = {3, 2, 1, 0, 7, 6, 5, 4};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(ChartDocument::Mirror(c), mirrored[c]);
    }
}

TEST(ChartDocumentTest, ChartsTheGameWouldRefuseAreNotOpened) {
    auto replaced = [](std::string text, const std::string &from, const std::string &to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {replaced(kChart, "[2500,0,0]", "[2500,9,0]"), "type 9"},
        {replaced(kChart, "\"bpm\":120,\"sections\":2}", "\"bpm\":0,\"sections\":2}"), "song.bpm"},
        {replaced(kChart, "\"sectionNotes\":[[2500,0,0]]",
                  "\"sectionNotes\":[[2500,0,0]],\"changeBPM\":true"),
         "bpm"},
    };
    for (const Case &c : cases) {
        try {
            ChartDocument doc(c.text, "bad.json");
            ADD_FAILURE() << "opened " << c.text;
        } catch (const ChartError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(ChartDocumentTest, AnEmptyChartGrowsSectionsAsNotesArePlaced) {
    ChartDocument doc(ChartDocument::EmptyChartText("New", 150, 2, "dad"), "new.json");
    EXPECT_EQ(doc.sectionCount(), 1);
    doc.SetNotes({ChartDocument::Make(0, 4), ChartDocument::Make(3200, 1, 400)});
    EXPECT_EQ(doc.sectionCount(), 3);
    EXPECT_EQ(Written(doc.Text()), (std::vector<std::string>{"0:0/0/0", "2:3200/5/400"}));
}

} // namespace
} // namespace Marrowbeat
