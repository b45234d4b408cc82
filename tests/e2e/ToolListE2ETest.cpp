// The way into the tools and back: T on the main menu opens the tool list; a tool opens
// with Down and Return; Escape in a tool comes back to the tool list, and Escape in the list
// to the main menu.
#include "e2e/ToolsRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(ToolListE2ETest, TheMainMenuReachesEachToolAndEscapeComesBack) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "ToolList";
    fs::remove_all(root);
    MbTest::ToolScript s(500);
    // Title to main menu (the move takes 2.2 s), then T.
    s.Key("Return").Wait(2600).Key("T").Wait(300);
    const std::string list = s.ShotAtEnd((root / "tool-list.png").string());
    s.Wait(300).Key("DownArrow").Key("DownArrow").Key("Return").Wait(300).Key("Escape").Wait(300);
    s.Key("Escape").Wait(1500);
    const std::string menu = s.ShotAtEnd((root / "main-menu.png").string());
    s.Wait(500);
    // From the main menu again, a click on the entry opens the list; the stage editor, back,
    // then the fifth tool, the chart editor.
    s.Line("pointer down -1 110 56").Line("pointer up -1 110 56").Wait(300);
    s.Key("Return").Wait(300).Key("Escape").Wait(300);
    for (int i = 0; i < 4; ++i) {
        s.Key("DownArrow");
    }
    s.Key("Return").Wait(300);
    const MbTest::ToolRun run = MbTest::RunTool(root, "", s, {list, menu});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("main menu: tools")) << run.log;
    // Each step in its order: the dialogue editor, the list, the main menu, the list, the stage
    // editor, the list, the chart editor.
    const char *steps[] = {"tools: opening the Dialogue editor",
                           "Loading scene 20",
                           "menu opened on the main menu",
                           "Loading scene 20",
                           "tools: opening the Stage editor",
                           "stage editor ready",
                           "Loading scene 20",
                           "tools: opening the Chart editor",
                           "Loading scene 25 \"ChartEditor\""};
    std::size_t at = 0;
    for (const char *step : steps) {
        at = run.log.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << run.log;
        ++at;
    }
}

} // namespace
