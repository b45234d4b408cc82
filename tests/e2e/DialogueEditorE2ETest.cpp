// The dialogue editor end to end: three lines written by scripted typing and clicks,
// tested in the box, exported, imported again and exported equal.
#include "characters/TestImages.h"
#include "e2e/ToolsRun.h"
#include "formats/DialogueThing.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

TEST(DialogueEditorE2ETest, ThreeLinesExportAndReimportEqual) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "DialogueEditor";
    fs::remove_all(root);
    fs::create_directories(root / "first");
    fs::create_directories(root / "second");

    ToolScript s;
    // Line 1: dad on the right.
    s.Type("Speaker", "dad").Type("Text", "You came back.").Click("Speaker on the right");
    s.Click("Save line");
    // Line 2 keeps the new line's speaker, with the alternate animation.
    s.Click("New line")
        .Type("Text", "beep bop beep")
        .Click("Alternate animation")
        .Click("Save line");
    // Line 3: an edit dropped by moving away, then saved for real.
    s.Click("New line").Type("Speaker", "gf").Click("Back").Click("Forward");
    s.Type("Speaker", "gf").Type("Text", "Again!").Click("Save line");
    s.Click("Test").Wait(600);
    s.Click("Export").Type("Path", (root / "first").string());
    const MbTest::ToolRun run =
        MbTest::RunTool(root, "DialogueEditor", s, {s.ShotAtEnd((root / "dialogue.png").string())});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("dialogue editor: testing 3 lines")) << run.log;
    ASSERT_TRUE(fs::exists(root / "first" / "dialogue.json")) << run.log;
    const Marrowbeat::DialogueThing first =
        Marrowbeat::DialogueThing::Load((root / "first" / "dialogue.json").string());
    const std::vector<Marrowbeat::Dialogue> expected = {{"dad", true, false, "You came back."},
                                                        {"bf", false, true, "beep bop beep"},
                                                        {"gf", false, false, "Again!"}};
    EXPECT_EQ(first.dialogues, expected);

    ToolScript again;
    again.Click("Import").Type("Path", (root / "first" / "dialogue.json").string());
    again.Click("Export").Type("Path", (root / "second").string());
    const MbTest::ToolRun second = MbTest::RunTool(root, "DialogueEditor", again, {}, "again");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_TRUE(second.Has("imported 3 lines")) << second.log;
    const Marrowbeat::DialogueThing reread =
        Marrowbeat::DialogueThing::Load((root / "second" / "dialogue.json").string());
    EXPECT_EQ(reread, first);
}

} // namespace
