// The character editor end to end: a generated sheet turned into a character by scripted
// clicks, typing, keys and drags, saved, and read back by mbtool and the character loader.
#include "characters/TestImages.h"
#include "common/EngineFixture.h"
#include "core/ZibCharacter.h"
#include "e2e/ToolsRun.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

// A null frame becomes "<null>" instead of being dereferenced, so a sprite missing from an
// animation shows up as a readable difference between two lists of names.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Engine::Sprite>> &frames) {
    std::vector<std::string> out;
    for (const auto &f : frames) {
        out.push_back(f ? f->name : "<null>");
    }
    return out;
}

class CharacterEditorE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the running test, so the tests of this fixture never share a folder. It is
        // removed first, which means that a character.dat found later was written by this run; the
        // test that expects no file depends on that.
        root = fs::path(MB_BINARY_DIR) / "e2e-tools" / info->name();
        fs::remove_all(root);
        folder = root / "Skelly";
        MbTest::WriteBytes(folder / "dancer.png", MbTest::SolidPng(360, 60));
        // The XML is given the name of the image written just above; rename one and the other must
        // follow.
        MbTest::WriteText(folder / "dancer.xml", MbTest::CharacterSheetXml("dancer.png"));
        MbTest::WriteBytes(folder / "icon.png", MbTest::SolidPng(30, 30));
        MbTest::WriteBytes(folder / "icon-ded.png", MbTest::SolidPng(30, 30, {90, 90, 90, 255}));
    }
    fs::path root, folder;
};

TEST_F(CharacterEditorE2ETest, ASheetBecomesACharacterThatMbtoolAndTheLoaderReadBack) {
    ToolScript s;
    s.Click("Add object").Type("Sheet folder", folder.string()).Type("Sheet name", "dancer");
    // A role changed by mistake and taken back with undo.
    s.Click("idle").Click("idle/Sing Left").Ctrl("z");
    s.Type("Character name", "Skelly").Click("Build");
    // Offsets for the two frames of "Sing Up": the object at (0, -2) is dragged half a unit
    // right and up, the marker stands at (2, -2).
    s.Key("P").Click("Offsets of").Click("Offsets of/Sing Up");
    s.Drag(640, 480, 676, 444).Click("Record offset").Click("Next frame");
    s.Drag(676, 444, 712, 444).Click("Record offset").Click("Save offsets");
    s.Click("Save character.dat");
    const MbTest::ToolRun run = MbTest::RunTool(
        root, "CharacterEditor", s, {s.ShotAtEnd((root / "character-editor.png").string())});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("undo: role idle")) << run.log;
    EXPECT_TRUE(run.Has("character editor: built Skelly")) << run.log;
    ASSERT_TRUE(fs::exists(folder / "character.dat")) << run.log;
    // The folder's atlas is character.xml whatever the sheet was called.
    EXPECT_TRUE(fs::exists(folder / "character.xml")) << run.log;

    const std::string json = MbTest::Capture(MbTest::MbtoolCommand() + " character-read " +
                                             (folder / "character.dat").string());
    EXPECT_NE(json.find("Skelly"), std::string::npos) << json;
    // The atlas is named inside the character's folder: no path of this machine is stored.
    EXPECT_NE(json.find("\"xmlPath\":\"character.xml\""), std::string::npos) << json;
    EXPECT_EQ(json.find(root.string()), std::string::npos) << json;
    // character-write makes the very file the editor saved from what character-read printed.
    MbTest::WriteText(root / "character.json", json);
    MbTest::Capture(MbTest::MbtoolCommand() + " character-write " +
                    (root / "character.json").string() + " " + (root / "rewritten.dat").string());
    auto bytes = [](const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(root / "rewritten.dat"), bytes(folder / "character.dat"));
    EXPECT_NE(json.find("\"idle\":[\"idle0\",\"idle1\",\"idle2\"]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Sing Up\":[\"Sing Up0\",\"Sing Up1\"]"), std::string::npos) << json;

    MbTest::HeadlessEngine engine;
    ASSERT_TRUE(engine.ok());
    const auto c = Marrowbeat::ZibCharacter::LoadFolder(folder.string());
    ASSERT_TRUE(c.has_value()) << run.log;
    EXPECT_EQ(c->characterName, "Skelly");
    EXPECT_EQ(Names(c->animations.at("idle")),
              (std::vector<std::string>{"idle0", "idle1", "idle2"}));
    EXPECT_EQ(Names(c->animations.at("Sing Left")),
              (std::vector<std::string>{"Sing Left0", "Sing Left1"}));
    EXPECT_EQ(Names(c->animations.at("Sing Down")), (std::vector<std::string>{"Sing Down0"}));
    EXPECT_EQ(Names(c->animations.at("Sing Up")),
              (std::vector<std::string>{"Sing Up0", "Sing Up1"}));
    EXPECT_EQ(Names(c->animations.at("Sing Right")), (std::vector<std::string>{"Sing Right0"}));
    ASSERT_EQ(c->piviots.count("Sing Up"), 1u) << json;
    EXPECT_EQ(c->piviots.at("Sing Up"),
              (std::vector<Marrowbeat::SerializableVector2>{{-1.5f, 0.5f}, {-1.0f, 0.5f}}));
}

TEST_F(CharacterEditorE2ETest, SavingWithoutACharacterWritesNoFile) {
    ToolScript s;
    // Build is never clicked, so there is no character yet. The refusal is only a message: the
    // editor still has to exit with 0.
    s.Click("Add object").Type("Sheet folder", folder.string()).Click("Save character.dat");
    const MbTest::ToolRun run = MbTest::RunTool(root, "CharacterEditor", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("no character to save")) << run.log;
    EXPECT_FALSE(fs::exists(folder / "character.dat"));
}

} // namespace
