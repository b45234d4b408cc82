// The chart editor end to end: a chart built by scripted clicks on the timeline (snaps, a
// hold, undo, copy, paste, mirror, a tempo change), saved with a backup, a playtest from its
// second section that comes back to the editor with the unsaved edit still there, and the
// question before leaving it.
#include "characters/TestImages.h"
#include "chart/ZibSong.h"
#include "e2e/SongRun.h"
#include "e2e/ToolsRun.h"

#include <gtest/gtest.h>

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
    s.Click("Bot plays").Key("Return").Wait(16000);
    // Leaving asks first: Escape stays, D leaves without saving.
    s.Key("Escape").Wait(200).Key("Escape").Wait(200);
    s.Key("Escape").Wait(200).Key("d").Wait(500);
    const MbTest::ToolRun run = MbTest::RunTool(root, "ChartEditor", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("undid or redid: note at beat 3 Player Down")) << run.log;
    EXPECT_TRUE(run.Has("chart editor: saved")) << run.log;
    EXPECT_TRUE(run.Has("from section 2 at 1.00x (bot)")) << run.log;
    EXPECT_TRUE(run.Has("Practice: section 2 at 2000 ms")) << run.log;
    EXPECT_TRUE(run.Has("chart editor: back in the chart editor")) << run.log;
    const std::string ask = "chart editor: the chart has unsaved changes";
    const std::size_t asked = run.log.find(ask);
    const std::size_t stayed = run.log.find("chart editor: stayed in the chart editor", asked);
    const std::size_t askedAgain = run.log.find(ask, stayed);
    ASSERT_NE(askedAgain, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("chart editor: left without saving", askedAgain), std::string::npos)
        << run.log;
    // The playtest was a practice run: nothing of it is kept.
    EXPECT_FALSE(fs::exists(root / "data" / "songdata" / "Skelechart")) << run.log;
    const std::size_t back = run.log.find("back in the chart editor");
    EXPECT_NE(run.log.find("Loading scene 20", back), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Loading scene 20"), run.log.find("Loading scene 20", back));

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
