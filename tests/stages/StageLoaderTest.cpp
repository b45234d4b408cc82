/*
 * Builds stages from a folder of small generated images and checks the objects, the animation runs
 * and the camera positions that result. SetUp writes the folder and creates the StageSettings with
 * its two cameras, and each test then passes a Level to Load and finds the built pieces by the
 * name the loader gives them. Beats are simulated by moving the song time with NextBeat and
 * stepping the engine. Cameras move only when a build succeeds, so CamerasMoved also serves as a
 * sign that it ran to its end.
 */
#include "stages/StageLoader.h"
#include "characters/TestImages.h"
#include "common/EngineFixture.h"
#include "core/Songdata.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "stages/Level.h"
#include "stages/RuntimeLevelObject.h"
#include "stages/StageSettings.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// Lays the frames side by side, each 8 wide and 10 high. Five names start at x = 0, 8, 16, 24 and
// 32 and end at 40, exactly the width of crowd.png. The digits at the end of a name number the
// frames, and what stands before them names the run.
std::string Atlas(const std::string &image, const std::vector<std::string> &names) {
    std::string xml = "<TextureAtlas imagePath=\"" + image + "\">\n";
    int x = 0;
    for (const std::string &n : names) {
        xml += "  <SubTexture name=\"" + n + "\" x=\"" + std::to_string(x) +
               "\" y=\"0\" width=\"8\" height=\"10\"/>\n";
        x += 8;
    }
    return xml + "</TextureAtlas>\n";
}

class StageLoaderTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        folder = fs::path(dataDir()) / "Stages" / "Dock";
        MbTest::WriteBytes(folder / "sky.png", MbTest::SolidPng(40, 20));
        MbTest::WriteBytes(folder / "crowd.png", MbTest::SolidPng(40, 10));
        MbTest::WriteText(folder / "crowd.xml",
                          Atlas("crowd.png", {"walk0", "walk1", "idle0", "idle1", "idle2"}));
        Engine::GameObject &s = Engine::CreateObject("StageSettings");
        settings = &s.AddComponent<StageSettings>();
        // LoadStage places the cameras through these settings, so both must exist before the first
        // Load.
        settings->playerCam = Engine::CreateObject("playerCam").handle();
        settings->enemyCam = Engine::CreateObject("enemyCam").handle();
        Songdata::Initialize(120.0f);
    }

    static ExportableLevelObject Piece(const std::string &image, bool animated, int defID = 0) {
        ExportableLevelObject p;
        p.imageName = image;
        p.hasAnimation = animated;
        p.defID = defID;
        // The default scale is zero, which would make the piece invisible, so it is set here.
        p._scale = {1.0f, 1.0f};
        return p;
    }
    Level StageWith(std::vector<ExportableLevelObject> pieces) const {
        Level level;
        level.levelObjects = std::move(pieces);
        // Both positions lie away from the origin, where the cameras start, so CamerasMoved cannot
        // be true by accident.
        level.bfCamPos = {4.0f, 1.0f};
        level.enemyCamPos = {-4.0f, 2.0f};
        return level;
    }
    bool Load(const Level &level) { return StageLoader::LoadStage(level, folder.string()); }

    static std::vector<Engine::GameObject *> Pieces() {
        std::vector<Engine::GameObject *> out;
        for (const auto &o : Engine::SceneManager::GetActiveScene().objects()) {
            // A destroyed object stays in the scene until the end of the frame, so those already
            // marked are left out.
            if (o->name == "No Name Sad" && !o->isDestroying()) {
                out.push_back(o.get());
            }
        }
        return out;
    }
    static std::string Shown(Engine::GameObject &o) {
        auto *r = o.GetComponent<Engine::SpriteRenderer>();
        return r->sprite ? r->sprite->name : std::string("<none>");
    }
    bool CamerasMoved() const {
        return settings->playerCam->transform().position() == Engine::Vec3(4.0f, 1.0f, 0.0f) &&
               settings->enemyCam->transform().position() == Engine::Vec3(-4.0f, 2.0f, 0.0f);
    }
    float songTime = 0.0f;
    void NextBeat() {
        songTime += 0.5f;
        // At 120 beats a minute beats fall every 0.5 s. The extra 0.01 puts the time just past the
        // beat, so the first calls give 0.51 and then 1.01, and rounding cannot leave it short.
        Songdata::SetSongTime(songTime + 0.01f);
    }

    fs::path folder;
    StageSettings *settings = nullptr;
};

// The atlas lists walk0, walk1 and idle0 to idle2, which gives runs of 2 and 3 frames in the order
// they first appear. In animations both rows have 3 slots, so the last one of walk is null and
// code that plays a row must take its length from nFramesPerAnim.
TEST_F(StageLoaderTest, BuildsStillAndAnimatedPieces) {
    ExportableLevelObject sky = Piece("sky.png", false);
    sky._position = {1.0f, 2.0f};
    sky._scale = {2.0f, 3.0f};
    sky.layer = -5;
    ASSERT_TRUE(Load(StageWith({sky, Piece("crowd.png", true, 1)})));
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    auto *skyRenderer = pieces[0]->GetComponent<Engine::SpriteRenderer>();
    EXPECT_EQ(skyRenderer->sortingOrder, -5);
    EXPECT_EQ(skyRenderer->sprite->rect(), Engine::Rect(0, 0, 40, 20));
    EXPECT_EQ(skyRenderer->sprite->pivot(), Engine::Vec2(0, 0));
    EXPECT_EQ(pieces[0]->transform().localPosition, Engine::Vec3(1, 2, 0));
    // The level gives only x and y for the scale, and z is set to 1.
    EXPECT_EQ(pieces[0]->transform().localScale, Engine::Vec3(2, 3, 1));
    EXPECT_EQ(pieces[0]->GetComponent<RuntimeLevelObject>(), nullptr);

    auto *crowd = pieces[1]->GetComponent<RuntimeLevelObject>();
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(crowd->anims, (std::vector<std::string>{"walk", "idle"}));
    EXPECT_EQ(crowd->nAnims, 2);
    EXPECT_EQ(crowd->nFramesPerAnim, (std::vector<int>{2, 3}));
    EXPECT_EQ(crowd->sprites.at("walk").size(), 2u);
    EXPECT_EQ(crowd->sprites.at("idle").size(), 3u);
    ASSERT_EQ(crowd->animations.size(), 2u);
    EXPECT_EQ(crowd->animations[0].size(), 3u); // rows as long as the longest run
    EXPECT_EQ(crowd->animations[0][2], nullptr);
    EXPECT_TRUE(crowd->frames.empty());
    EXPECT_EQ(Shown(*pieces[1]), "crowd.png"); // the whole image until the first beat
    EXPECT_TRUE(CamerasMoved());
}

TEST_F(StageLoaderTest, NoPieceDrawsInFrontOfTheNoteField) {
    ExportableLevelObject front = Piece("sky.png", false);
    front.layer = 500;
    ExportableLevelObject edge = Piece("sky.png", false);
    // Together with the piece at 500 this tests both sides of the limit: a higher layer is lowered
    // to kStageFrontLayer, and a layer equal to it is kept.
    edge.layer = kStageFrontLayer;
    ASSERT_TRUE(Load(StageWith({front, edge})));
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->GetComponent<Engine::SpriteRenderer>()->sortingOrder, kStageFrontLayer);
    EXPECT_EQ(pieces[1]->GetComponent<Engine::SpriteRenderer>()->sortingOrder, kStageFrontLayer);
}

TEST_F(StageLoaderTest, BeatPlaysTheDefaultRunAndRestartsIt) {
    // The last argument is defID, and 1 selects the second run, idle.
    ASSERT_TRUE(Load(StageWith({Piece("crowd.png", true, 1)})));
    Engine::GameObject &piece = *Pieces().at(0);
    Step(1);
    NextBeat();
    Step(1);
    EXPECT_EQ(Shown(piece), "idle0");
    // 40 frames a second against 60 game frames: each atlas frame shows for two frames.
    Step(2);
    EXPECT_EQ(Shown(piece), "idle1");
    NextBeat(); // the next beat starts the run again before it has finished
    Step(1);
    EXPECT_EQ(Shown(piece), "idle0");
    // Three atlas frames of two game frames each take about 6 steps, so 30 is well past the end of
    // the run.
    Step(30);
    EXPECT_EQ(Shown(piece), "idle2"); // the last frame stays
    // Play takes the index of a run and ignores defID, so 0 shows walk although the piece's
    // default is idle.
    piece.GetComponent<RuntimeLevelObject>()->Play(0);
    Step(1);
    EXPECT_EQ(Shown(piece), "walk0");
}

TEST_F(StageLoaderTest, DefaultRunOutsideTheRunsNeverAnimates) {
    // With two runs the valid indices are 0 and 1, so 2 is the first past the end and -1 the first
    // below.
    for (int defID : {-1, 2, 99}) {
        ASSERT_TRUE(Load(StageWith({Piece("crowd.png", true, defID)})));
        // The piece of the previous round is already destroyed, so the last one found is the one
        // just built.
        Engine::GameObject &piece = *Pieces().back();
        Step(1);
        for (int i = 0; i < 3; ++i) {
            NextBeat();
            Step(3);
        }
        // After three beats the whole image still shows, as it did before the first one.
        EXPECT_EQ(Shown(piece), "crowd.png") << "defID " << defID;
        Engine::Destroy(piece);
        Step(1);
    }
}

TEST_F(StageLoaderTest, MissingScaleHidesThePiece) {
    ExportableLevelObject sky = Piece("sky.png", false);
    Level level = Level::FromJson(R"({"levelObjects":[{"imageName":"sky.png","layer":2}]})");
    ASSERT_TRUE(Load(level));
    // Hiding works through a zero scale in x and y. The piece still exists and can be found.
    EXPECT_EQ(Pieces().at(0)->transform().localScale, Engine::Vec3(0, 0, 1));
}

// An empty stage counts as a success, so Load returns true and the cameras are placed.
TEST_F(StageLoaderTest, NoPiecesStillMovesTheCameras) {
    ASSERT_TRUE(
        Load(Level::FromJson(R"({"bfCamPos":{"x":4,"y":1},"enemyCamPos":{"x":-4,"y":2}})")));
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(CamerasMoved());
}

struct BrokenCase {
    const char *label;
    std::string imageName;
    std::string atlasText; // written as broken.xml when not empty
    const char *logged;
};

// The broken piece stands between two good ones. The one before it stays, the one after it is
// never built and the cameras are not moved, so a failed build leaves a partial stage which the
// caller learns of through the false result.
TEST_F(StageLoaderTest, BrokenPieceEndsTheBuildThere) {
    // In duplicateRun the frames a0 and a1 form run a, b0 starts run b, and a2 would open a second
    // run a, which is refused. The imageOutside and absoluteImage rows both lead to the existing
    // sky.png, so they fail because of the way the path is written and not because a file is
    // missing.
    const BrokenCase cases[] = {
        {"duplicateRun", "broken.png", Atlas("crowd.png", {"a0", "a1", "b0", "a2"}),
         "appears twice"},
        {"missingImage", "nothing.png", "", "nothing.png"},
        {"missingAtlas", "broken.png", "", "broken.xml"},
        {"badAtlas", "broken.png", "<TextureAtlas imagePath=", "Exception importing xml file: "},
        {"sheetOutside", "broken.png", Atlas("../crowd.png", {"a0"}), "not a file name inside"},
        {"missingSheet", "broken.png", Atlas("gone.png", {"a0"}), "gone.png"},
        {"imageOutside", "../Dock/sky.png", "", "not a file name inside"},
        {"absoluteImage", (folder / "sky.png").string(), "", "not a file name inside"},
    };
    for (const BrokenCase &c : cases) {
        // Every case starts without an atlas, since missingAtlas depends on that and the case
        // before may have written one.
        fs::remove(folder / "broken.xml");
        MbTest::WriteBytes(folder / "broken.png", MbTest::SolidPng(32, 10));
        if (!c.atlasText.empty()) {
            MbTest::WriteText(folder / "broken.xml", c.atlasText);
        }
        // Puts both cameras back at the origin, so a position seen after the build can only come
        // from this case.
        settings->playerCam->transform().localPosition = {};
        settings->enemyCam->transform().localPosition = {};
        Engine::Log::Capture capture;
        const bool built = Load(StageWith(
            {Piece("sky.png", false), Piece(c.imageName, true), Piece("crowd.png", true)}));
        EXPECT_FALSE(built) << c.label;
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, c.logged)) << c.label;
        EXPECT_FALSE(CamerasMoved()) << c.label;
        Step(1); // the failed piece is removed at the end of the frame
        // One piece is left, the sky. It is destroyed below so that the next case again counts
        // from zero.
        const auto pieces = Pieces();
        EXPECT_EQ(pieces.size(), 1u) << c.label << ": only the piece before it stays";
        for (Engine::GameObject *o : pieces) {
            Engine::Destroy(*o);
        }
        Step(1);
    }
}

// The two lists match by index, so "dad" names both the first and the third character. Only the
// first has flipX set by the test, which shows which of them the table kept, and the repeat leaves
// a warning in the log.
TEST_F(StageLoaderTest, RepeatedOpponentKeepsTheFirst) {
    Character first;
    first.flipX = true;
    Character second;
    settings->characterNames = {"dad", "marrow", "dad"};
    settings->characters = {first, Character{}, second};
    Engine::Log::Capture capture;
    settings->BuildCharacterTable();
    ASSERT_EQ(settings->charactersDictionary.size(), 2u);
    EXPECT_TRUE(settings->charactersDictionary.at("dad").flipX);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Warning, "\"dad\" is listed twice"));
}

} // namespace
} // namespace Marrowbeat
