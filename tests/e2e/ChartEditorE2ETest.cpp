// The chart editor end to end: a chart built by scripted clicks on the timeline (snaps, a
// hold, undo, copy, paste, mirror, a tempo change), saved with a backup, a playtest from its
// second section that comes back to the editor with the unsaved edit still there, and the
// question before leaving it or closing the window.
#include "characters/TestImages.h"
#include "chart/ZibSong.h"
#include "e2e/SongRun.h"
#include "e2e/ToolsRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

const char *kStart =
    R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":false,"sectionLengths":[],)"
    R"("song":"Skelechart","notes":[{"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,)"
    R"("sectionNotes":[]}],"bpm":120,"sections":1},"bpm":120,"sections":1,"notes":null})";

TEST(ChartEditorE2ETest, ClicksBuildAChartThatSavesPlaytestsAndPassesTheCheck) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "ChartEditor";
    fs::remove_all(root);
    const fs::path song = root / "Songs" / "Skelechart";
    MbTest::WriteBytes(song / "Inst.ogg", MbTest::SilentWav(10));
    MbTest::WriteText(song / "hard.json", kStart);

    ToolScript s;
    s.Click("Open file").Type("Path", (song / "hard.json").string()).Wait(300);
    // At 120 bpm a beat is 500 ms.
    s.Click("Beat 0 Player Left").Click("Beat 1 Opponent Down").Click("Beat 2 Player Up");
    // The Up held for two rows of the 12 snap (a third of a beat each).
    s.Click("Snap").Click("Snap/12").Click("Beat 2.333 Player Right");
    s.Click("Beat 2 Player Up").Click("Hold +").Click("Hold +");
    // Placed and taken back.
    s.Click("Beat 3 Player Down").Ctrl("z");
    // The first note copied to the next section, pasted and mirrored (Left to Right).
    s.Click("Beat 0 Player Left").Ctrl("c").Key("PageDown").Ctrl("v").Click("Mirror");
    // From section 2 (at 2000 ms) on at 60 bpm.
    s.Type("Section tempo", "60").Click("Change tempo here");
    s.Click("Save").Wait(200);
    // An edit after the save, kept through the playtest.
    s.Click("Beat 4.333 Opponent Up");
    // The playtest: stage, count-in and eight seconds of music, with room for a slow machine.
    s.Click("Bot plays").Key("Return").Wait(24000);
    // Played from the playhead (2000 ms) at half speed for a second: the Up at 2333 ms ticks.
    s.Click("Rate").Click("Rate/0.5x").Key("Space").Wait(1000).Key("Space").Wait(200);
    // Leaving asks first: Escape stays. Closing the window asks too: D quits without saving.
    s.Key("Escape").Wait(200).Key("Escape").Wait(200);
    s.Line("close").Wait(200).Key("d").Wait(500);
    const MbTest::ToolRun run = MbTest::RunTool(root, "ChartEditor", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("undid or redid: note at beat 3 Player Down")) << run.log;
    EXPECT_TRUE(run.Has("chart editor: saved")) << run.log;
    EXPECT_TRUE(run.Has("from section 2 at 1.00x (bot)")) << run.log;
    EXPECT_TRUE(run.Has("Practice: section 2 at 2000 ms")) << run.log;
    EXPECT_TRUE(run.Has("chart editor: back in the chart editor")) << run.log;
    EXPECT_TRUE(run.Has("chart editor: playing from 2000 ms at 0.5x")) << run.log;
    const std::size_t paused = run.log.find("chart editor: paused at ");
    ASSERT_NE(paused, std::string::npos) << run.log;
    const double pausedMs = std::atof(run.log.c_str() + paused + 24);
    // 1100 ms of game time at half speed, give or take a frame.
    EXPECT_NEAR(pausedMs, 2550.0, 20.0) << run.log.substr(paused, 60);
    EXPECT_NE(run.log.find("ms, 1 hit sounds", paused), std::string::npos) << run.log;
    const std::size_t asked = run.log.find("chart editor: the chart has unsaved changes");
    const std::size_t stayed = run.log.find("chart editor: stayed in the chart editor", asked);
    const std::size_t closing =
        run.log.find("chart editor: the window is closing with unsaved changes", stayed);
    ASSERT_NE(closing, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("chart editor: quit without saving", closing), std::string::npos)
        << run.log;
    // The game ended there, before the script's own end.
    EXPECT_FALSE(run.Has("Input script: quit at")) << run.log;
    // The playtest was a practice run: nothing of it is kept.
    EXPECT_FALSE(fs::exists(root / "data" / "songdata" / "Skelechart")) << run.log;
    EXPECT_FALSE(run.Has("Loading scene 20")) << run.log;

    EXPECT_EQ(MbTest::ReadText(song / "hard.json.bak"), kStart);
    const Marrowbeat::ZibSong chart((song / "hard.json").string(),
                                    Marrowbeat::ZibSong::DataReadType::AsLocalFile);
    ASSERT_EQ(chart.Sections.size(), 2u);
    EXPECT_EQ(chart.Sections[1].ChangeBpm(), true);
    EXPECT_EQ(chart.Sections[1].NewBpm(), 60);
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < chart.Sections.size(); ++i) {
        for (const auto &n : chart.Sections[i].Notes) {
            notes.push_back(std::to_string(i) + ":" + n->Time.ToString() + "/" +
                            std::to_string(static_cast<int>(n->Type)) + "/" + n->Length.ToString());
        }
    }
    // Player's side in player's sections: types 0-3, the opponent's 4-7.
    EXPECT_EQ(notes, (std::vector<std::string>{"0:0/0/0", "0:500/5/0", "0:1000/2/333.333",
                                               "0:1166.667/3/0", "1:2000/3/0"}));
    const std::string check = MbTest::Capture(MbTest::MbtoolCommand() + " chart-check " +
                                              (song / "hard.json").string() + "; echo exit=$?");
    EXPECT_NE(check.find("\"player1\":{\"notes\":4,"), std::string::npos) << check;
    EXPECT_NE(check.find("\"player2\":{\"notes\":1,"), std::string::npos) << check;
    EXPECT_NE(check.find("exit=0"), std::string::npos) << check;
}

} // namespace
