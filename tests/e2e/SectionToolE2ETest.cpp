// The section tool end to end: toggles and holds placed by scripted clicks on two pages,
// undo, the song's audio played, and the chart exported for the song folder.
#include "characters/TestImages.h"
#include "chart/ZibSong.h"
#include "e2e/ToolsRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

std::string Read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SectionToolE2ETest, TogglesAndHoldsExportAChartWithExactlyThoseNotes) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "SectionTool";
    fs::remove_all(root);
    const fs::path song = root / "Songs" / "Skelesong";
    MbTest::WriteBytes(song / "Inst.ogg", MbTest::SilentWav(1));
    MbTest::WriteBytes(song / "Voices.ogg", MbTest::SilentWav(1));
    MbTest::WriteText(song / "hard.json", "{\"old\":true}");

    ToolScript s;
    s.Type("Song folder", song.string()).Wait(500);
    // Page 0: Left step 1, Down step 5 held for two steps; Right step 1 placed and undone.
    s.Click("Left 1").Click("Down 5").Click("Hold +").Click("Hold +");
    s.Click("Right 1").Ctrl("z");
    // Page 3: Up step 6.
    s.Click(">").Click(">").Click(">").Click("Up 6");
    s.Key("Space").Wait(300).Line("wheel -2");
    s.Type("Tempo", "150").Click("Export chart");
    const MbTest::ToolRun run = MbTest::RunTool(
        root, "SectionTool", s, {s.ShotAtEnd((root / "section-tool.png").string())});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("section tool: song ready")) << run.log;
    EXPECT_TRUE(run.Has("undo: step 1 of Right")) << run.log;
    EXPECT_TRUE(run.Has("section tool: exported")) << run.log;
    // The chart that was there is kept.
    EXPECT_EQ(Read(song / "hard.json.bak"), "{\"old\":true}");

    // Steps of 100 ms at 150 beats a minute: Left at 0, Down at 400 held 200, Up at
    // (3 x 16 + 5) steps = 5300, all the player's.
    const Marrowbeat::ZibSong chart((song / "hard.json").string(),
                                    Marrowbeat::ZibSong::DataReadType::AsLocalFile);
    EXPECT_EQ(chart.Bpm(), 150);
    ASSERT_EQ(chart.Sections.size(), 4u);
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < chart.Sections.size(); ++i) {
        EXPECT_TRUE(chart.Sections[i].MustHitSection());
        for (const auto &n : chart.Sections[i].Notes) {
            notes.push_back(std::to_string(i) + ":" + n->Time.ToString() + "/" +
                            std::to_string(static_cast<int>(n->Type)) + "/" + n->Length.ToString());
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"0:0/0/0", "0:400/1/200", "3:5300/2/0"}));
    const std::string check =
        MbTest::Capture(MbTest::MbtoolCommand() + " chart-check " + (song / "hard.json").string());
    EXPECT_NE(check.find("\"player1\":{\"notes\":3,"), std::string::npos) << check;
    EXPECT_NE(check.find("\"player2\":{\"notes\":0,"), std::string::npos) << check;
}

} // namespace

namespace {

// 120 bpm (a step is 125 ms), opponent "mom", speed 3, three sections: the player's Left at
// step 0, the player's Up at step 4 held two steps and an opponent's Down (another side than
// the page's: left out); the opponent's Down at page 1 step 0; the player's Right at page 2
// step 1.
const char *kThreeSections =
    R"({"song":{"player2":"mom","player1":"bf","speed":3,"needsVoices":false,"sectionLengths":[],)"
    R"("song":"Skelepages","notes":[)"
    R"({"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[[0,0,0],[500,2,250],[250,5,0]]},)"
    R"({"mustHitSection":false,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[[2000,1,0]]},)"
    R"({"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[[4125,3,0]]}],)"
    R"("bpm":120,"sections":3},"bpm":120,"sections":3,"notes":null})";

TEST(SectionToolE2ETest, AChartOpensIntoThePagesPlaytestsAndIsNotDroppedWithoutAsking) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "SectionToolChart";
    fs::remove_all(root);
    const fs::path song = root / "Songs" / "Skelepages";
    MbTest::WriteBytes(song / "Inst.ogg", MbTest::SilentWav(6));
    MbTest::WriteText(song / "hard.json", kThreeSections);
    const fs::path silent = root / "Songs" / "NoMusic";
    fs::create_directories(silent);

    ToolScript s;
    s.Type("Song folder", silent.string()).Wait(300);
    s.Type("Song folder", song.string()).Wait(500);
    // The playtest: stage, count-in and six seconds of music, with room for a slow machine.
    s.Click("Right 3").Click("Bot plays").Key("Return").Wait(20000);
    s.Key("Escape").Wait(200).Key("Escape").Wait(200);
    // Closing the window asks too; S exports and quits.
    s.Line("close").Wait(200).Key("s").Wait(500);
    const MbTest::ToolRun run = MbTest::RunTool(root, "SectionTool", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // A folder without music says so.
    EXPECT_TRUE(run.Has("section tool: no Inst.ogg in " + silent.string())) << run.log;
    EXPECT_TRUE(run.Has("sections at 120 bpm, opponent mom; 1 notes left out")) << run.log;
    EXPECT_TRUE(run.Has("section tool: playtest of the pages from section 1 (bot)")) << run.log;
    EXPECT_TRUE(run.Has("Practice: section 1 at 0 ms")) << run.log;
    EXPECT_TRUE(run.Has("back in the section tool from the playtest")) << run.log;
    const std::size_t asked = run.log.find("the pages have changes that are not exported");
    const std::size_t stayed = run.log.find("section tool: stayed in the section tool", asked);
    const std::size_t closing =
        run.log.find("section tool: the window is closing with pages not exported", stayed);
    ASSERT_NE(run.log.find("section tool: exported", closing), std::string::npos) << run.log;
    EXPECT_FALSE(run.Has("Input script: quit at")) << run.log;
    EXPECT_EQ(Read(song / "hard.json.bak"), kThreeSections);

    const Marrowbeat::ZibSong chart((song / "hard.json").string(),
                                    Marrowbeat::ZibSong::DataReadType::AsLocalFile);
    EXPECT_EQ(chart.Bpm(), 120);
    EXPECT_EQ(chart.Speed(), 3);
    EXPECT_EQ(chart.Player2(), "mom");
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < chart.Sections.size(); ++i) {
        for (const auto &n : chart.Sections[i].Notes) {
            notes.push_back(std::to_string(i) + ":" + n->Time.ToString() + "/" +
                            std::to_string(static_cast<int>(n->Type)) + "/" + n->Length.ToString());
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"0:0/0/0", "0:500/2/250", "0:250/3/0", "1:2000/1/0",
                                               "2:4125/3/0"}));
    EXPECT_FALSE(chart.Sections[1].MustHitSection());
}

} // namespace
