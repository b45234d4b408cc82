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
        MbTest::Capture(MbTest::EmulatedCommand(std::string(MB_BINARY_DIR) + "/bin/mbtool") +
                        " chart-check " + (song / "hard.json").string());
    EXPECT_NE(check.find("\"player1\":{\"notes\":3,"), std::string::npos) << check;
    EXPECT_NE(check.find("\"player2\":{\"notes\":0,"), std::string::npos) << check;
}

} // namespace
