/*
 * Builds a whole stage from files on disk and checks the scene that comes out. The fixture's SetUp
 * writes four character folders, one chart, two images, an atlas and a stage.json that mixes good
 * entries with duplicate, missing and forbidden ones. A test may then overwrite some of those
 * files, and Build() registers and loads the scene that reads them, so such changes have to come
 * before Build(). Results are read through StageSettings::instance, through objects found by name,
 * through captured log text and through the global image decode counter.
 */
#include "stages/StageSceneBuilder.h"
#include "characters/BfAnimations.h"
#include "characters/GfBop.h"
#include "characters/ReactOnBeat.h"
#include "characters/TestImages.h"
#include "characters/opponentAnimations.h"
#include "common/EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "stages/RuntimeLevelObject.h"
#include "stages/StageSettings.h"
#include "stages/Week10Tavin.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// A character folder as the content writes one: record, controller and icons.
void WriteCharacter(const fs::path &folder, const std::string &name,
                    const std::vector<std::string> &states, bool flipX = false) {
    // Both clips reuse the icon files as their pictures, so a character written here needs no
    // image beyond its two icons. The decode counts in the tests rest on that.
    std::string json = R"({"parameters": [{"name": "ShouldMove", "type": "bool", "default": true},
        {"name": "IsLeft", "type": "bool"}], "clips": [{"name": "still", "image": "icon.png"},
        {"name": "sing-left", "image": "icon-ded.png"}], "layers": [{"states": [)";
    // The state at index 1 gets the singing clip and the others the still one: {"Idle-Static",
    // "Enemy Sing Left"} gives Idle-Static "still" and Enemy Sing Left "sing-left". The order of
    // the states a caller passes therefore matters.
    for (std::size_t i = 0; i < states.size(); ++i) {
        json += (i ? ", " : "") + std::string(R"({"name": ")") + states[i] + R"(", "clip": ")" +
                (i == 1 ? "sing-left" : "still") + R"("})";
    }
    json += "]}]}";
    MbTest::WriteText(folder / "controller.json", json);
    MbTest::WriteText(
        folder / "character.json",
        R"({"Name": ")" + name + R"(", "flipX": )" + (flipX ? "true" : "false") +
            R"(, "icon": "icon.png", "deadIcon": "icon-ded.png", "controller": "controller.json",
                          "overrideClips": ["sing-left"]})");
    MbTest::WriteBytes(folder / "icon.png", MbTest::SolidPng(30, 30));
    MbTest::WriteBytes(folder / "icon-ded.png", MbTest::SolidPng(30, 30, {0, 0, 0, 255}));
}

class StageSceneBuilderTest : public MbTest::EngineFixture {
protected:
    // The base SetUp runs first, because the paths below are built on dataDir().
    void SetUp() override {
        EngineFixture::SetUp();
        assets = fs::path(dataDir()) / "assets";
        stage = assets / "stages" / "testStage";
        WriteCharacter(assets / "characters/bf", "bf", {"Bf-Idle-static", "BF Sing Left"});
        WriteCharacter(assets / "characters/gf", "gf", {"Gf-Dance-Right", "Gf-Cry"});
        WriteCharacter(assets / "characters/dad", "dad", {"Idle-Static", "Enemy Sing Left"});
        // ghost is the one folder written with flipX true, which lets a test tell which folder a
        // table entry was read from.
        WriteCharacter(assets / "characters/ghost", "ghost", {"Idle-Static", "Enemy Sing Left"},
                       true);
        // Only song One gets a chart. The stage also lists songs/Two/easy.json, which stays
        // missing on purpose, and no .ogg file is written at all.
        MbTest::WriteText(assets / "songs/One/easy.json", R"({"song": {"song": "One"}})");
        MbTest::WriteBytes(stage / "sky.png", MbTest::SolidPng(64, 32));
        MbTest::WriteBytes(stage / "lamps.png", MbTest::SolidPng(40, 20));
        // Two 20x20 frames side by side in the 40x20 sheet. Their names differ only in the
        // trailing number, so they make up one run, "Bop", the state that reactOnBeat names in
        // stage.json.
        MbTest::WriteText(stage / "lamps.xml", R"(<TextureAtlas imagePath="lamps.png">
            <SubTexture name="Bop0000" x="0" y="0" width="20" height="20"/>
            <SubTexture name="Bop0001" x="20" y="0" width="20" height="20"/></TextureAtlas>)");
        // The characters table holds one case per entry: a plain one, one that only the table
        // uses, a repeated name pointing at another folder, a folder that does not exist, and a
        // path that climbs out of the assets. Tests count on this order and on the name "dad"
        // coming first with its own folder.
        MbTest::WriteText(stage / "stage.json", R"({
          "levelName": "testStage",
          "levelObjects": [
            {"_position": {"x": -3, "y": -2}, "_scale": {"x": 2, "y": 2}, "layer": -100,
             "imageName": "sky.png", "name": "Void_Front"},
            {"_position": {"x": 1, "y": 1}, "_scale": {"x": 1, "y": 1}, "layer": -40,
             "hasAnimation": true, "imageName": "lamps.png", "name": "CrazyThing",
             "reactOnBeat": {"state": "Bop", "beatnumber": 2}}
          ],
          "bfPos": {"x": 3, "y": -3}, "gfPos": {"x": 0, "y": -2.5}, "enemyPos": {"x": -3, "y": -3},
          "enemyCamPos": {"x": -1.5, "y": 0.5}, "bfCamPos": {"x": 1.5, "y": 0.25},
          "bf": "characters/bf", "gf": "characters/gf", "enemy": "characters/dad",
          "characters": [{"name": "dad", "path": "characters/dad"},
                         {"name": "ghost", "path": "characters/ghost"},
                         {"name": "dad", "path": "characters/ghost"},
                         {"name": "lost", "path": "characters/nobody"},
                         {"name": "sneaky", "path": "../outside"}],
          "easy": ["songs/One/easy.json", "songs/Two/easy.json"],
          "instsWeek": ["songs/One/Inst.ogg", "/etc/passwd"],
          "voicesWeek": ["songs/One/Voices.ogg"],
          "cutVideo": ["", ""],
          "script": {"name": "Week10Tavin", "Void_Front": "Void_Front", "CrazyThing": "CrazyThing",
                     "gfAnim": "gf"}
        })");
    }
    // The registered callback reads the fixture's paths when the scene loads, not when it is
    // registered, so a later LoadScene(50) builds the stage again from the same folder.
    void Build() {
        engine().RegisterScene(50, "testStage", [this](Engine::Scene &scene) {
            StageSceneBuilder::BuildFromFolder(scene, stage.string(), assets.string());
        });
        Engine::SceneManager::LoadScene(50);
        Step(2);
    }
    // Returns the first object with that name, or null when there is none. Inactive objects are
    // found too: the script test gets CrazyThing here after it has been hidden. The scene keeps
    // ownership of the object.
    static Engine::GameObject *Named(const std::string &name) {
        for (const auto &o : Engine::SceneManager::GetActiveScene().objects()) {
            if (o->name == name) {
                return o.get();
            }
        }
        return nullptr;
    }

    fs::path assets;
    fs::path stage;
};

TEST_F(StageSceneBuilderTest, BuildsSingersCamerasAndSongLists) {
    // ghost's clips show a sheet of its own, which only the table offers.
    MbTest::WriteBytes(assets / "characters/ghost/sheet.png",
                       MbTest::SolidPng(20, 20, {0, 255, 0, 255}));
    // Both clips name the same sheet.png, so reading ghost's look should cost one decode, not two.
    MbTest::WriteText(assets / "characters/ghost/controller.json",
                      R"({"clips": [{"name": "still", "image": "sheet.png"},
                                    {"name": "sing-left", "image": "sheet.png"}],
                          "layers": [{"states": [{"name": "Idle-Static", "clip": "still"},
                                     {"name": "Enemy Sing Left", "clip": "sing-left"}]}]})");
    // The capture has to exist before Build(), since the messages checked further down are logged
    // while the stage is built.
    Engine::Log::Capture capture;
    Build();
    StageSettings *settings = StageSettings::instance;
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->playerCam && settings->enemyCam);
    EXPECT_EQ(settings->playerCam->transform().position(), Engine::Vec3(1.5f, 0.25f, 0));
    EXPECT_EQ(settings->enemyCam->transform().position(), Engine::Vec3(-1.5f, 0.5f, 0));

    ASSERT_TRUE(settings->bf && settings->gf);
    EXPECT_EQ(settings->bf->transform().position(), Engine::Vec3(3, -3, 0));
    EXPECT_EQ(settings->gf->transform().position(), Engine::Vec3(0, -2.5f, 0));
    ASSERT_TRUE(settings->boyfriendAnimation && settings->enemyAnimation && settings->gfAnimation);
    EXPECT_EQ(&settings->boyfriendAnimation->gameObject(), settings->bf.get());
    Engine::GameObject &enemy = settings->enemyAnimation->gameObject();
    EXPECT_EQ(enemy.name, "enemy");
    EXPECT_EQ(enemy.GetComponent<Engine::SpriteRenderer>()->sortingOrder, 5);
    EXPECT_EQ(settings->bf->GetComponent<Engine::SpriteRenderer>()->sortingOrder, 10);
    EXPECT_EQ(settings->gf->GetComponent<Engine::SpriteRenderer>()->sortingOrder, 0);

    // The table: the first "dad" stays, the missing and the outside folders are left out.
    EXPECT_EQ(settings->characterNames, (std::vector<std::string>{"dad", "ghost", "dad"}));
    ASSERT_EQ(settings->charactersDictionary.size(), 2u);
    // The second "dad" entry points at ghost's folder, whose flipX is true. False here proves that
    // the first entry won.
    EXPECT_FALSE(settings->charactersDictionary.at("dad").flipX);
    EXPECT_TRUE(settings->charactersDictionary.at("ghost").flipX);
    EXPECT_TRUE(settings->charactersDictionary.at("ghost").icon);
    // "dad" stands on the stage: its look is ready. "ghost" only the table offers: its clips
    // and sheet are read when a chart picks it, once.
    EXPECT_TRUE(settings->charactersDictionary.at("dad").overrideAnimator);
    EXPECT_FALSE(settings->charactersDictionary.at("ghost").overrideAnimator);
    // Taken after the build and before the first Look, so the difference counts only what picking
    // ghost reads.
    const uint64_t decodes = Engine::ImageDecodeCount();
    const Character *ghost = settings->Look("ghost");
    ASSERT_NE(ghost, nullptr);
    ASSERT_TRUE(ghost->overrideAnimator);
    EXPECT_TRUE(ghost->overrideAnimator->FindClip("sing-left"));
    EXPECT_EQ(Engine::ImageDecodeCount(), decodes + 1) << "ghost's sheet, read when picked";
    const uint64_t afterPick = Engine::ImageDecodeCount();
    // The second pick must give the same entry without touching the disk images again.
    EXPECT_EQ(settings->Look("ghost"), ghost);
    EXPECT_EQ(Engine::ImageDecodeCount(), afterPick);
    EXPECT_EQ(settings->Look("lost"), nullptr);
    // A table rebuilt from the parallel arrays keeps what was read.
    settings->BuildCharacterTable();
    EXPECT_TRUE(settings->charactersDictionary.at("ghost").overrideAnimator);
    EXPECT_TRUE(capture.Contains("\"lost\" skipped"));
    EXPECT_TRUE(capture.Contains("\"../outside\" is not a path inside the assets"));
    EXPECT_TRUE(capture.Contains("\"dad\" is listed twice"));

    // The first argument picks the list and the second the song in it. The stage fills only the
    // easy list, so list 2 has nothing to give and yields an empty text.
    EXPECT_EQ(settings->ChartText(0, 0), R"({"song": {"song": "One"}})");
    EXPECT_EQ(settings->ChartText(0, 1), ""); // missing file: logged, empty
    EXPECT_EQ(settings->ChartText(2, 0), "");
    // The path is resolved although no such file was written: building the list does not require
    // the audio to exist.
    EXPECT_EQ(settings->instsPaths.at(0), (assets / "songs/One/Inst.ogg").string());
    // A refused entry stays in its place as an empty string, so the songs after it would keep
    // their index.
    EXPECT_EQ(settings->instsPaths.at(1), ""); // an absolute path is refused
    // The stage lists two instrumentals, so index 5 is out of range and must give null.
    EXPECT_EQ(settings->Inst(5), nullptr);
    EXPECT_EQ(settings->cutVideo.size(), 2u);
}

TEST_F(StageSceneBuilderTest, ALookWhoseClipsCannotBeReadIsDroppedWhenPicked) {
    // The JSON is cut off in the middle, so parsing has to fail whenever the controller is read.
    MbTest::WriteText(assets / "characters/ghost/controller.json", R"({"layers": [)");
    Build();
    StageSettings *settings = StageSettings::instance;
    ASSERT_NE(settings, nullptr);
    // The build still lists ghost, because only its record and icons are read up front; the broken
    // controller goes unnoticed until the look is picked.
    ASSERT_EQ(settings->charactersDictionary.count("ghost"), 1u);
    // Started after Build(), so the errors found below can only come from the pick.
    Engine::Log::Capture capture;
    EXPECT_EQ(settings->Look("ghost"), nullptr);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "controller could not be read"));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "\"ghost\" skipped"));
    EXPECT_EQ(settings->charactersDictionary.count("ghost"), 0u);
    // The name goes together with the dictionary entry, which keeps the parallel arrays in step.
    // What remains is the two "dad" entries.
    EXPECT_EQ(settings->characterNames, (std::vector<std::string>{"dad", "dad"}));
    EXPECT_EQ(settings->Look("ghost"), nullptr);
}

// Every image the stage draws (pieces, the sheet a piece shares with its image, singers and
// the character table, icons too) is decoded ahead, once; a retry decodes none.
TEST_F(StageSceneBuilderTest, EachImageIsDecodedOnceAheadOfTheBuildAndNotOnARetry) {
    Engine::Log::Capture capture;
    // Keeping starts before the first load, so that its textures are still there for the second.
    // The second BeginKeepingShared opens a new round, and the earlier one is released only after
    // the reload has run; releasing it sooner would let the retry decode again.
    Engine::Texture::BeginKeepingShared();
    const uint64_t before = Engine::ImageDecodeCount();
    Build();
    // sky.png, lamps.png, and icon.png and icon-ded.png of bf, gf, dad and ghost.
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 10);
    EXPECT_TRUE(capture.Contains("10 images ready ahead"));
    Engine::Texture::BeginKeepingShared();
    Engine::SceneManager::LoadScene(50);
    Step(2);
    Engine::Texture::ReleasePreviouslyKept();
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 10) << "the retry decoded images again";
    // Keeping is global to the textures, so it is switched off for the tests that follow. The
    // checks above are EXPECTs, which do not leave the test on failure, so this line is still
    // reached.
    Engine::Texture::StopKeepingShared();
}

TEST_F(StageSceneBuilderTest, PiecesGetTheirNamesFirstFramesAndScript) {
    Build();
    Engine::GameObject *sky = Named("Void_Front");
    Engine::GameObject *lamps = Named("CrazyThing");
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(lamps, nullptr);
    // stage.json gives only x and y, and z is expected to be 1.
    EXPECT_EQ(sky->transform().localScale, Engine::Vec3(2, 2, 1));
    auto *runs = lamps->GetComponent<RuntimeLevelObject>();
    ASSERT_NE(runs, nullptr);
    // Bop0000 and Bop0001 collapse into one run named by the part before the number.
    EXPECT_EQ(runs->anims, (std::vector<std::string>{"Bop"}));
    // The beat run's first frame is shown at once, its bottom-left corner on the position.
    auto *renderer = lamps->GetComponent<Engine::SpriteRenderer>();
    // A fatal check, because the next lines dereference the sprite.
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite->name, "Bop0000");
    EXPECT_FLOAT_EQ(renderer->bounds().xMin(), 1.0f);
    EXPECT_FLOAT_EQ(renderer->bounds().yMin(), 1.0f);
    ASSERT_NE(lamps->GetComponent<ReactOnBeat>(), nullptr);
    EXPECT_EQ(lamps->GetComponent<ReactOnBeat>()->beatnumber, 2);
    // The song is not "Tavin": the script hides the crazy thing and leaves the front.
    ASSERT_NE(Named("Week10Tavin"), nullptr);
    EXPECT_NE(Named("Week10Tavin")->GetComponent<Week10Tavin>(), nullptr);
    EXPECT_FALSE(lamps->activeSelf());
    EXPECT_TRUE(sky->activeSelf());
}

TEST_F(StageSceneBuilderTest, UnreadableStageStillGivesSettings) {
    // Replaces the good stage.json from SetUp with text that does not parse. Other code reaches
    // the stage through StageSettings::instance, so even a failed build has to leave one, with an
    // empty character table.
    MbTest::WriteText(stage / "stage.json", R"({"levelObjects": [}")");
    Engine::Log::Capture capture;
    Build();
    ASSERT_NE(StageSettings::instance, nullptr);
    EXPECT_TRUE(StageSettings::instance->charactersDictionary.empty());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "Stage scene not built"));
}

} // namespace
} // namespace Marrowbeat
