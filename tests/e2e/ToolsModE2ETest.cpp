// What the tools make, played: a character, a stage and a chart made in the character
// editor, the stage editor and the section tool, put in one mod folder, and the mod song
// played by the bot with that opponent on that stage.
#include "characters/TestImages.h"
#include "common/EngineFixture.h"
#include "e2e/ToolsRun.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

TEST(ToolsModE2ETest, ACharacterStageAndChartFromTheToolsPlayTogetherAsAMod) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-tools" / "ToolsMod";
    fs::remove_all(root);
    const fs::path mod = root / "Mods" / "toolmod";
    const fs::path character = mod / "Characters" / "Skelly";
    const fs::path stage = mod / "Stages" / "Yard";
    const fs::path song = mod / "Songs" / "Skelesong";
    MbTest::WriteText(mod / "meta.json", "{\"title\":\"Made with the tools\"}");
    // The character: a magenta sheet, so that it can be found on screen.
    MbTest::WriteBytes(character / "skelly.png", MbTest::SolidPng(360, 60, {255, 0, 255, 255}));
    MbTest::WriteText(character / "skelly.xml", MbTest::CharacterSheetXml("skelly.png"));
    MbTest::WriteBytes(character / "icon.png", MbTest::SolidPng(30, 30));
    MbTest::WriteBytes(character / "icon-ded.png", MbTest::SolidPng(30, 30));
    // The stage's art, outside the mod: the export copies it in.
    MbTest::WriteBytes(root / "art" / "sky.png", MbTest::SolidPng(400, 200, {30, 60, 160, 255}));
    MbTest::WriteBytes(song / "Inst.ogg", MbTest::SilentWav(8));
    MbTest::WriteBytes(song / "Voices.ogg", MbTest::SilentWav(8));
    MbTest::WriteText(song / "stage.txt", "Yard\n");

    ToolScript c;
    c.Click("Add object").Type("Sheet folder", character.string()).Type("Sheet name", "skelly");
    c.Type("Character name", "Skelly").Click("Build").Click("Save character.dat");
    ASSERT_EQ(MbTest::RunTool(root / "c", "CharacterEditor", c).exitCode, 0);
    ASSERT_TRUE(fs::exists(character / "character.dat"));

    ToolScript st;
    st.Click("Add object").Click("Load image").Type("Path", (root / "art" / "sky.png").string());
    st.Type("X", "-2").Type("Y", "0").Click("Export");
    fs::create_directories(stage);
    st.Type("Path", stage.string());
    ASSERT_EQ(MbTest::RunTool(root / "s", "StageEditor", st).exitCode, 0);
    ASSERT_TRUE(fs::exists(stage / "stage.json"));
    ASSERT_TRUE(fs::exists(stage / "sky.png"));

    ToolScript sec;
    sec.Type("Song folder", song.string());
    for (const char *step : {"Left 1", "Down 5", "Up 9", "Right 13"}) {
        sec.Click(step);
    }
    sec.Type("Opponent", "Skelly").Click("Export chart");
    ASSERT_EQ(MbTest::RunTool(root / "t", "SectionTool", sec).exitCode, 0);
    ASSERT_TRUE(fs::exists(song / "hard.json"));

    const fs::path shot = root / "played.png";
    const fs::path log = root / "play.log";
    fs::create_directories(root / "data");
    const int code = MbTest::RunGameProcess(
        {MB_GAME_EXE, "--headless", "--frames", "420", "--data-dir", (root / "data").string(),
         "--assets", (fs::path(MB_BINARY_DIR) / "assets").string(), "--mods-dir",
         (root / "Mods").string(), "--play", "Skelesong", "--difficulty", "hard", "--bot",
         "--judgement-log", (root / "judgement.log").string(), "--screenshot-at",
         "4:" + shot.string()},
        log.string());
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("mod song Skelesong from "), std::string::npos) << text;
    EXPECT_NE(text.find("mod stage Yard built from "), std::string::npos) << text;
    EXPECT_NE(text.find("opponent Skelly: mod character"), std::string::npos) << text;
    // The bot hits the four notes of the exported chart.
    std::ifstream judgements(root / "judgement.log");
    const std::string hits((std::istreambuf_iterator<char>(judgements)), {});
    int count = 0;
    for (std::size_t at = hits.find("hit"); at != std::string::npos;
         at = hits.find("hit", at + 1)) {
        ++count;
    }
    EXPECT_GE(count, 4) << hits;
    // The opponent on screen is the editor's magenta character.
    MbTest::HeadlessEngine engine;
    auto picture = Engine::Texture::Load(shot.string());
    ASSERT_TRUE(picture) << text;
    int magenta = 0;
    for (int y = 0; y < picture->height(); ++y) {
        for (int x = 0; x < picture->width(); ++x) {
            const Engine::Color p = picture->GetPixel(x, y);
            magenta += p.r > 0.9f && p.g < 0.1f && p.b > 0.9f ? 1 : 0;
        }
    }
    EXPECT_GT(magenta, 500) << text;
}

} // namespace
