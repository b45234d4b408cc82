// The stage editor end to end: a stage made from two images and one sheet by scripted
// clicks, typing and drags, exported, and built again by the stage loader.
#include "characters/TestImages.h"
#include "common/EngineFixture.h"
#include "e2e/ToolsRun.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "stages/Level.h"
#include "stages/RuntimeLevelObject.h"
#include "stages/StageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using MbTest::ToolScript;

// Scripted input drives the stage editor in a separate process, and the tests then check its log
// and the folder it exported. SetUp draws the source art, a ToolScript collects clicks, typing and
// drags, and nothing happens in the editor until RunTool plays the finished script. The first test
// follows the data all the way: the typed values must come back from stage.json, and again from
// the scene objects the stage loader builds in a headless engine. The second covers input that
// must change nothing, such as a blank export path, a cancelled picker and a file that is no
// image.
std::string Sheet(const std::string &image) {
    std::string xml = "<TextureAtlas imagePath=\"" + image + "\">\n";
    const char *names[] = {"idle0", "idle1", "idle2", "hey0", "hey1"};
    for (int i = 0; i < 5; ++i) {
        // Frames lie side by side, 40 pixels wide: "hey1" is i = 4, so x = 160, and the five
        // together fill the 200 by 60 image exactly.
        xml += "  <SubTexture name=\"" + std::string(names[i]) + "\" x=\"" +
               std::to_string(i * 40) + "\" y=\"0\" width=\"40\" height=\"60\"/>\n";
    }
    return xml + "</TextureAtlas>\n";
}

class StageEditorE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-tools" / info->name();
        fs::remove_all(root);
        images = root / "art";
        sheets = root / "sheets";
        out = root / "stage-out";
        MbTest::WriteBytes(images / "wall.png", MbTest::SolidPng(200, 100, {40, 90, 200, 255}));
        MbTest::WriteBytes(images / "floor.png", MbTest::SolidPng(300, 50, {90, 200, 60, 255}));
        MbTest::WriteBytes(sheets / "dancer-sheet.png", MbTest::SolidPng(200, 60));
        // The atlas is dancer.xml while its image is dancer-sheet.png; the names differ on purpose
        // of the check that the export names the atlas after the image.
        MbTest::WriteText(sheets / "dancer.xml", Sheet("dancer-sheet.png"));
        fs::create_directories(out);
    }

    // Add an object, give it an image through the picker and place it.
    static void AddImage(ToolScript &s, const fs::path &image, const std::string &x,
                         const std::string &y) {
        // The typed fields act on the object just added, so this order matters, and a caller can
        // go on typing further fields for the same object.
        s.Click("Add object").Click("Load image").Type("Path", image.string());
        s.Type("X", x).Type("Y", y);
    }

    fs::path root, images, sheets, out;
};

// Returns a pointer into `level`, valid as long as that level lives and its list is unchanged, or
// null when no piece uses the image.
const Marrowbeat::ExportableLevelObject *Find(const Marrowbeat::Level &level,
                                              const std::string &image) {
    for (const auto &piece : level.levelObjects) {
        if (piece.imageName == image) {
            return &piece;
        }
    }
    return nullptr;
}

TEST_F(StageEditorE2ETest, TwoImagesAndASheetExportAFolderTheStageLoaderBuilds) {
    ToolScript s;
    AddImage(s, images / "wall.png", "1.5", "-2");
    s.Type("Scale X", "2").Type("Scale Y", "1.5").Type("Layer", "3");
    AddImage(s, images / "floor.png", "-4", "-3");
    // The floor is deleted and brought back by undo, at its place with its image.
    s.Key("Delete").Ctrl("z");
    s.Click("Add object").Type("Sheet name", "dancer").Click("Load sheet");
    s.Type("Path", sheets.string());
    s.Click("Animation").Click("Animation/hey").Click("Set default").Click("Play");
    s.Type("X", "0.5").Type("Y", "0");
    // The player's marker, at (3, -2.5): on screen (1056, 540), as the view is the part right
    // of the 400-pixel panel (72 pixels a unit); dragged one unit right, one up.
    s.Drag(1056, 540, 1128, 468);
    s.Click("Export").Type("Path", out.string());
    const MbTest::ToolRun run = MbTest::RunTool(
        root, "StageEditor", s, {s.ShotAtEnd((root / "stage-editor.png").string())});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("undo: delete Object 2")) << run.log;
    EXPECT_TRUE(run.Has("Select Export Path: True")) << run.log;
    EXPECT_TRUE(run.Has("[info] hey True")) << run.log; // the preview of the chosen run

    // The folder is a whole stage: stage.json, both images, the sheet image and its atlas
    // named after the image.
    for (const char *file :
         {"stage.json", "wall.png", "floor.png", "dancer-sheet.png", "dancer-sheet.xml"}) {
        EXPECT_TRUE(fs::exists(out / file)) << file << "\n" << run.log;
    }
    const Marrowbeat::Level level = Marrowbeat::Level::Load((out / "stage.json").string());
    ASSERT_EQ(level.levelObjects.size(), 3u) << run.log;
    const auto *wall = Find(level, "wall.png");
    const auto *floor = Find(level, "floor.png");
    const auto *dancer = Find(level, "dancer-sheet.png");
    ASSERT_TRUE(wall && floor && dancer) << run.log;
    EXPECT_EQ(wall->_position, (Marrowbeat::SerializableVector2{1.5f, -2.0f}));
    EXPECT_EQ(wall->_scale, (Marrowbeat::SerializableVector2{2.0f, 1.5f}));
    EXPECT_EQ(wall->layer, 3);
    EXPECT_FALSE(wall->hasAnimation);
    EXPECT_EQ(floor->_position, (Marrowbeat::SerializableVector2{-4.0f, -3.0f}));
    EXPECT_EQ(floor->_scale, (Marrowbeat::SerializableVector2{1.0f, 1.0f}));
    EXPECT_TRUE(dancer->hasAnimation);
    EXPECT_EQ(dancer->defID, 1);
    EXPECT_EQ(dancer->_position, (Marrowbeat::SerializableVector2{0.5f, 0.0f}));
    EXPECT_EQ(level.bfPos, (Marrowbeat::SerializableVector2{4.0f, -1.5f}));
    EXPECT_EQ(level.gfPos, (Marrowbeat::SerializableVector2{0.0f, -2.0f}));
    EXPECT_EQ(level.enemyPos, (Marrowbeat::SerializableVector2{-3.0f, -2.5f}));
    EXPECT_EQ(level.enemyCamPos, (Marrowbeat::SerializableVector2{-2.0f, 0.0f}));
    EXPECT_EQ(level.bfCamPos, (Marrowbeat::SerializableVector2{2.0f, 0.0f}));

    // The stage loader builds the folder as it stands.
    MbTest::HeadlessEngine engine;
    ASSERT_TRUE(engine.ok());
    ASSERT_TRUE(Marrowbeat::StageLoader::LoadStage(level, out.string()));
    int still = 0;
    int animated = 0;
    for (const auto &o : Engine::SceneManager::GetActiveScene().objects()) {
        if (o->name != "No Name Sad") {
            continue;
        }
        auto *renderer = o->GetComponent<Engine::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->sprite);
        if (auto *piece = o->GetComponent<Marrowbeat::RuntimeLevelObject>()) {
            ++animated;
            EXPECT_EQ(piece->anims, (std::vector<std::string>{"idle", "hey"}));
            EXPECT_EQ(piece->defAnim, 1);
            EXPECT_EQ(o->transform().localPosition, Engine::Vec3(0.5f, 0.0f, 0.0f));
        } else if (renderer->sprite->name == "wall.png") {
            ++still;
            EXPECT_EQ(o->transform().localPosition, Engine::Vec3(1.5f, -2.0f, 0.0f));
            EXPECT_EQ(o->transform().localScale, Engine::Vec3(2.0f, 1.5f, 1.0f));
            EXPECT_EQ(renderer->sortingOrder, 3);
        } else {
            ++still;
            EXPECT_EQ(renderer->sprite->name, "floor.png");
            EXPECT_EQ(o->transform().localPosition, Engine::Vec3(-4.0f, -3.0f, 0.0f));
        }
    }
    EXPECT_EQ(still, 2);
    EXPECT_EQ(animated, 1);
}

TEST_F(StageEditorE2ETest, AQuickDragGrabsWhatWasUnderThePressAndExportKeepsTheStageThere) {
    ToolScript s;
    s.Type("Export path", "stage").Click("Export").Type("Path", out.string());
    // The girlfriend's marker at (0, -2), on screen (840, 504): pressed and moved a unit right
    // and up within one frame, then let go.
    s.Line("pointer down -1 840 504").Wait(-100).Line("pointer move -1 912 432");
    s.Wait(100).Line("pointer up -1 912 432");
    s.Click("Export").Type("Path", out.string());
    const MbTest::ToolRun run = MbTest::RunTool(root, "StageEditor", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const Marrowbeat::Level first = Marrowbeat::Level::Load((out / "stage.json.bak").string());
    const Marrowbeat::Level second = Marrowbeat::Level::Load((out / "stage.json").string());
    EXPECT_EQ(first.gfPos, (Marrowbeat::SerializableVector2{0.0f, -2.0f}));
    EXPECT_EQ(second.gfPos, (Marrowbeat::SerializableVector2{1.0f, -1.0f}));
}

TEST_F(StageEditorE2ETest, ABlankExportPathOpensNoPickerAndEscapeClosesOnlyThePicker) {
    ToolScript s;
    // The path is a single space when Export is clicked; "stage" is typed only afterwards and does
    // not trigger an export.
    s.Type("Export path", " ").Click("Export").Type("Export path", "stage");
    // Escape in the picker cancels it; the editor stays open.
    s.Click("Add object").Click("Load image").Key("Escape");
    // A file that is not an image changes nothing.
    MbTest::WriteText(images / "notes.txt", "not an image");
    // The picker's filter is widened to all files before the path of a .txt is entered.
    s.Click("Load image").Click("Filter").Click("Filter/All files");
    s.Type("Path", (images / "notes.txt").string());
    const MbTest::ToolRun run = MbTest::RunTool(root, "StageEditor", s);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("the export path field is blank: nothing exported")) << run.log;
    // Matched without the True or False that follows, so a picker that opened and was cancelled
    // would fail this too.
    EXPECT_FALSE(run.Has("Select Export Path")) << run.log;
    EXPECT_TRUE(run.Has("Select Image: False")) << run.log;
    EXPECT_TRUE(run.Has("not an image the game can read")) << run.log;
    // Scene 0 is the menu, where the editor would go if Escape had closed it along with the
    // picker.
    EXPECT_FALSE(run.Has("Loading scene 0")) << run.log;
}

} // namespace
