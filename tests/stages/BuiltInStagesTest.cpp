/*
 * Loads the stage of every entry in the built weeks.json through the same folder builder and
 * checks that nothing the gameplay reads is absent. Weeks() supplies the scene name, script name
 * and song count, and HasScript() looks for the named component among the active scene's objects.
 * The fixture holds the current song at -1 for the whole test. For each week the test registers a
 * scene, loads it, steps two frames, and then inspects StageSettings::instance, the song files and
 * the animators. Each load replaces the stage before it, so all checks on a week must run before
 * the next load.
 */
#include "characters/BfAnimations.h"
#include "characters/GfBop.h"
#include "characters/opponentAnimations.h"
#include "common/EngineFixture.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/core/Files.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "formats/JsonDocument.h"
#include "stages/Quillon.h"
#include "stages/SorrelBacground.h"
#include "stages/SpookyBack.h"
#include "stages/StageSceneBuilder.h"
#include "stages/StageSettings.h"
#include "stages/Week10Tavin.h"
#include "stages/Week7Bg.h"
#include "stages/braskbackgrond.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

const std::string kAssets = std::string(MB_BINARY_DIR) + "/assets";

struct Week {
    std::string scene;
    std::string script;
    std::size_t songs = 0;
};

// Keeps only the number of songs, not their names, because the test addresses songs by position in
// the chart, inst and voice lists.
std::vector<Week> Weeks() {
    std::vector<Week> weeks;
    const JsonDocument doc = JsonDocument::Load(kAssets + "/weeks.json");
    for (const JsonValue &w : doc.root().Items()) {
        weeks.push_back({w["scene"].AsString(), w["script"].AsString(), w["songs"].Size()});
    }
    return weeks;
}

// A component type cannot be looked up by a string, so each script name is paired by hand with its
// GetComponent call. A name absent from this list gives false even if the object exists, so a new
// stage script needs its own line here.
bool HasScript(const std::string &name) {
    for (const auto &o : Engine::SceneManager::GetActiveScene().objects()) {
        const bool found =
            (name == "SpookyBack" && o->GetComponent<SpookyBack>() != nullptr) ||
            (name == "Quillon" && o->GetComponent<Quillon>() != nullptr) ||
            (name == "braskbackgrond" && o->GetComponent<braskbackgrond>() != nullptr) ||
            (name == "Week7Bg" && o->GetComponent<Week7Bg>() != nullptr) ||
            (name == "SorrelBacground" && o->GetComponent<SorrelBacground>() != nullptr) ||
            (name == "Week10Tavin" && o->GetComponent<Week10Tavin>() != nullptr);
        if (found) {
            return true;
        }
    }
    return false;
}

class BuiltInStagesTest : public MbTest::EngineFixture {
protected:
    // No song is chosen, so the stages do not start decoding minutes of audio meanwhile.
    void SetUp() override {
        EngineFixture::SetUp();
        savedSong = GlobalDataRudiv::currentWeekSong;
        GlobalDataRudiv::currentWeekSong = -1;
    }
    void TearDown() override {
        // The base class tears down first, while the index is still -1, and the saved value comes
        // back only afterwards.
        EngineFixture::TearDown();
        GlobalDataRudiv::currentWeekSong = savedSong;
    }
    int savedSong = 0;
};

// Every stage the content ships builds without an error and holds what the gameplay reads.
TEST_F(BuiltInStagesTest, EveryStageBuildsWithItsSingersSongsAndScript) {
    ASSERT_TRUE(Engine::FileExists(kAssets + "/weeks.json")) << "the content is built first";
    const std::vector<Week> weeks = Weeks();
    ASSERT_EQ(weeks.size(), 11u);
    // The gameplay's camera stands below every stage, so no stand-alone preview is added.
    Engine::GameObject &camera = Engine::CreateObject("Main Camera");
    camera.AddComponent<Engine::Camera>();
    // Every LoadScene in the loop replaces the active scene, so without this the camera would be
    // gone once the first stage loads.
    Engine::SceneManager::DontDestroyOnLoad(camera);
    int index = 70;
    for (const Week &week : weeks) {
        SCOPED_TRACE(week.scene);
        // The lambda keeps a reference to an element of weeks, so the scene can only be loaded
        // while that vector is alive and unchanged.
        engine().RegisterScene(index, week.scene, [&week](Engine::Scene &scene) {
            StageSceneBuilder::BuildFromFolder(scene, kAssets + "/stages/" + week.scene, kAssets);
        });
        // The capture must exist before LoadScene so that errors logged during the build are
        // counted too.
        Engine::Log::Capture capture;
        Engine::SceneManager::LoadScene(index++);
        Step(2);
        EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 0u);
        // The count alone does not tell what went wrong, so each error's text is added as its own
        // failure.
        for (const Engine::LogLine &line : capture.lines()) {
            if (line.level == Engine::LogLevel::Error) {
                ADD_FAILURE() << line.message;
            }
        }
        StageSettings *s = StageSettings::instance;
        // These are ASSERTs because the lines below dereference the settings and the singers.
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->boyfriendAnimation && s->enemyAnimation && s->gfAnimation);
        ASSERT_TRUE(s->playerCam && s->enemyCam && s->bf && s->gf);
        EXPECT_TRUE(s->charactersDictionary.count("dad"));
        EXPECT_GE(s->charactersDictionary.size(), 2u);
        // Every look of the table can be shown (those only the table offers are read now).
        std::vector<std::string> names;
        // The names are copied out first, so nothing Look does to the table can disturb this
        // iteration.
        for (const auto &entry : s->charactersDictionary) {
            names.push_back(entry.first);
        }
        for (const std::string &name : names) {
            const Character *look = s->Look(name);
            ASSERT_NE(look, nullptr) << name;
            EXPECT_TRUE(look->overrideAnimator && look->icon && look->deadIcon) << name;
        }
        for (std::size_t song = 0; song < week.songs; ++song) {
            for (int difficulty = 0; difficulty < 3; ++difficulty) {
                EXPECT_FALSE(s->ChartText(difficulty, static_cast<int>(song)).empty())
                    << "song " << song << " difficulty " << difficulty;
            }
            // at() throws when a list is shorter than the week's song count, so a missing entry
            // fails the test instead of reading past the end.
            EXPECT_TRUE(Engine::FileExists(s->instsPaths.at(song)));
            EXPECT_TRUE(Engine::FileExists(s->voicesPaths.at(song)));
        }
        if (!week.script.empty()) {
            EXPECT_TRUE(HasScript(week.script)) << week.script;
        }
        // The singers bop on the beat.
        Songdata::Initialize(120.0f);
        // At 120 beats a minute a beat lasts 0.5 s, so 0.51 lies just past the first one.
        Songdata::SetSongTime(0.51f);
        EXPECT_FALSE(s->boyfriendAnimation->bfAnimator->GetBool("ShouldMove"));
        EXPECT_FALSE(s->enemyAnimation->enemyAnimator->GetBool("ShouldMove"));
        EXPECT_TRUE(s->gfAnimation->gfAnimator->GetBool("IsLeft"));
        // A hit shows the lane's pose on bf's controller.
        s->boyfriendAnimation->BoyfriendPlayAnimation("Sing Up");
        EXPECT_EQ(s->boyfriendAnimation->bfAnimator->GetCurrentStateName(), "BF Sing Up");
        // The caller passes the bare pose and the state carries the singer's prefix: "Sing Left"
        // becomes "Enemy Sing Left" here, as "Sing Up" becomes "BF Sing Up" above.
        s->enemyAnimation->PlayAnimation("Sing Left");
        EXPECT_EQ(s->enemyAnimation->enemyAnimator->GetCurrentStateName(), "Enemy Sing Left");
    }
}

} // namespace
} // namespace Marrowbeat
