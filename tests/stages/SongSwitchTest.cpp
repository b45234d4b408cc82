/*
 * Checks the stage scripts that change their scene for one particular song. Every test walks the
 * titles from CasesFor, sets the song globals through Choose, builds a small scene by hand, wires
 * the script's fields, steps the engine and compares the result with a plain string comparison of
 * the title. SceneReset then clears the scene so the next title starts from nothing. The song
 * globals are shared by the whole process, so the fixture saves them before each test and puts
 * them back after it.
 */
#include "characters/BfAnimations.h"
#include "characters/SingerTestRig.h"
#include "common/EngineFixture.h"
#include "core/GlobalDataRudiv.h"
#include "engine/scene/Scene.h"
#include "stages/SongTitle.h"
#include "stages/SorrelBacground.h"
#include "stages/StageSettings.h"
#include "stages/Week10Tavin.h"
#include "stages/Week7Bg.h"
#include "stages/braskbackgrond.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// Each case plays one title, in freeplay or as the current song of a story week.
struct TitleCase {
    std::string title;
    bool story;
};

class SongSwitchTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        savedName = GlobalDataRudiv::songNameToLoad;
        savedStory = GlobalDataRudiv::isStoryMode;
        savedWeek = GlobalDataRudiv::weekSongs;
        savedIndex = GlobalDataRudiv::currentWeekSong;
    }
    void TearDown() override {
        GlobalDataRudiv::songNameToLoad = savedName;
        GlobalDataRudiv::isStoryMode = savedStory;
        GlobalDataRudiv::weekSongs = savedWeek;
        GlobalDataRudiv::currentWeekSong = savedIndex;
        EngineFixture::TearDown();
    }
    // Destroys everything the last case built.
    void SceneReset() {
        for (Engine::GameObject *o : Engine::SceneManager::GetActiveScene().GetRootGameObjects()) {
            Engine::Destroy(*o);
        }
        // Destroy only marks the objects and they go at the end of the frame, so without this step
        // the next case would begin beside the old ones.
        Step(1);
    }
    static void Choose(const TitleCase &c) {
        GlobalDataRudiv::isStoryMode = c.story;
        if (c.story) {
            // In story mode songNameToLoad differs from the title under test on purpose. A script
            // that read it directly instead of the week list would see "Ashchoir" and fail the
            // matching case.
            GlobalDataRudiv::songNameToLoad = "Ashchoir"; // the week's first song
            GlobalDataRudiv::weekSongs = std::vector<std::string>{"Ashchoir", "Foghorn", c.title};
            // The index counts from zero, so 2 selects c.title, the third entry.
            GlobalDataRudiv::currentWeekSong = 2;
        } else {
            GlobalDataRudiv::songNameToLoad = c.title;
            // Clears the list a story case may have left, so a freeplay case cannot pass by
            // reading it.
            GlobalDataRudiv::weekSongs.reset();
        }
    }

    std::string savedName;
    bool savedStory = false;
    std::optional<std::vector<std::string>> savedWeek;
    int savedIndex = 0;
};

// The state names the tests play or look for must be in these lists, because the controllers are
// built from them alone.
const std::vector<std::string> kBfStates = {"Bf-Idle-static", "BF Sing Left"};
const std::vector<std::string> kGfStates = {"Gf-Dance-Right", "Scared", "GfScared",
                                            "GF Dancing Beat"};

// Titles that differ from the switch's song only slightly must not trigger it.
std::vector<TitleCase> CasesFor(const std::string &song) {
    // Lowers the first letter by its ASCII distance, for example 'F' - 'A' + 'a' gives 'f'. This
    // needs a title that is not empty and starts with a capital from A to Z.
    std::string lower = song;
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    // Only the first two rows may match, one for each mode. The others differ by case, a space
    // after or before, an extra letter, or are empty, so a comparison that trims, ignores case or
    // tests only the beginning would be caught.
    return {{song, false},      {song, true},        {lower, false}, {song + " ", false},
            {" " + song, true}, {song + "s", false}, {"", false}};
}

TEST_F(SongSwitchTest, CurrentTitleFollowsTheMode) {
    Choose({"Pellor", true});
    EXPECT_EQ(CurrentSongTitle(), "Pellor");
    Choose({"Pellor", false});
    EXPECT_EQ(CurrentSongTitle(), "Pellor");
    // The freeplay choice above left songNameToLoad at "Pellor" and no week list, so the empty
    // result shows that story mode does not fall back to the freeplay title.
    GlobalDataRudiv::isStoryMode = true; // story mode without a week list
    EXPECT_EQ(CurrentSongTitle(), "");
}

// Exactly one of the two objects stays active whatever the title. Neither is switched off during
// the setup, so the script has to hide CrazyThing itself when the title does not match.
TEST_F(SongSwitchTest, Week10TavinMatchesItsTitleExactly) {
    for (const TitleCase &c : CasesFor(Week10Tavin::kSong)) {
        Choose(c);
        const bool match = c.title == Week10Tavin::kSong;
        Engine::GameObject &front = Engine::CreateObject("Void_Front");
        Engine::GameObject &crazy = Engine::CreateObject("CrazyThing");
        Engine::GameObject &gf = MbTest::AnimatedObject("gf", MbTest::StatesController(kGfStates));
        auto &script = Engine::CreateObject("script").AddComponent<Week10Tavin>();
        // The fields are filled after AddComponent but before Step, because the script acts on
        // them during that first frame.
        script.Void_Front = front.handle();
        script.CrazyThing = crazy.handle();
        script.gfAnim = Engine::Handle<Engine::Animator>(gf.GetComponent<Engine::Animator>());
        Step(1);
        EXPECT_EQ(front.activeSelf(), !match) << "'" << c.title << "'";
        EXPECT_EQ(crazy.activeSelf(), match) << "'" << c.title << "'";
        EXPECT_EQ(gf.GetComponent<Engine::Animator>()->IsInState("GF Dancing Beat"), match)
            << "'" << c.title << "'";
        SceneReset();
    }
}

// The unused look is removed, not just hidden. On a match bf is destroyed, gf is only switched off
// and both Rulo objects are switched on. On any other title the two Rulo objects are destroyed and
// the usual singers stay.
TEST_F(SongSwitchTest, Week7BgSwapsInTheOtherLooks) {
    for (const TitleCase &c : CasesFor(Week7Bg::kSong)) {
        Choose(c);
        const bool match = c.title == Week7Bg::kSong;
        auto &settings = Engine::CreateObject("StageSettings").AddComponent<StageSettings>();
        Engine::GameObject &gf = MbTest::AnimatedObject("gf", MbTest::StatesController(kGfStates));
        Engine::GameObject &gfRulo =
            MbTest::AnimatedObject("GfRulo", MbTest::StatesController(kGfStates));
        Engine::GameObject &bf = MbTest::AnimatedObject("bf", MbTest::StatesController(kBfStates));
        auto &bfAnim = bf.AddComponent<BfAnimations>();
        Engine::GameObject &bfRulo =
            MbTest::AnimatedObject("bfRulo", MbTest::StatesController(kBfStates));
        auto &ruloAnim = bfRulo.AddComponent<BfAnimations>();
        // The replacements start hidden, so finding them active later proves that the script
        // showed them.
        gfRulo.SetActive(false);
        bfRulo.SetActive(false);
        settings.boyfriendAnimation = Engine::Handle<BfAnimations>(bfAnim);
        auto &script = Engine::CreateObject("script").AddComponent<Week7Bg>();
        script.Gf = gf.handle();
        script.GfRulo = gfRulo.handle();
        script.bf = bf.handle();
        script.bgRulo = Engine::Handle<BfAnimations>(ruloAnim);
        script.bfRulo = bfRulo.handle();
        // Which of these three survives depends on the title, and a plain reference to a destroyed
        // object would dangle. A handle turns false instead, so it can be tested after the step.
        Engine::Handle<Engine::GameObject> bfH = bf.handle(), gfRuloH = gfRulo.handle(),
                                           bfRuloH = bfRulo.handle();
        Step(2); // destruction lands at the end of the frame
        const std::string label = "'" + c.title + "'";
        // Reading gf through its reference is fine in both cases, since this script never destroys
        // it.
        EXPECT_EQ(gf.activeSelf(), !match) << label;
        EXPECT_EQ(static_cast<bool>(bfH), !match) << label;
        EXPECT_EQ(static_cast<bool>(gfRuloH), match) << label;
        EXPECT_EQ(static_cast<bool>(bfRuloH), match) << label;
        // The Rulo handles may only be followed on a match, because otherwise their objects are
        // already gone.
        if (match) {
            EXPECT_TRUE(gfRuloH->activeSelf());
            EXPECT_TRUE(bfRuloH->activeSelf());
            // The shared settings must point at the singer that remains, or later note hits would
            // go to the destroyed bf.
            EXPECT_EQ(settings.boyfriendAnimation.get(), &ruloAnim);
        } else {
            EXPECT_EQ(settings.boyfriendAnimation.get(), &bfAnim) << label;
        }
        SceneReset();
    }
}

// Here the two boyfriends are switched on and off and both survive, so plain references stay valid
// after the step for every title.
TEST_F(SongSwitchTest, SorrelBacgroundLetsTheOtherLookSing) {
    for (const TitleCase &c : CasesFor(SorrelBacground::kSong)) {
        Choose(c);
        const bool match = c.title == SorrelBacground::kSong;
        auto &settings = Engine::CreateObject("StageSettings").AddComponent<StageSettings>();
        Engine::GameObject &gf = MbTest::AnimatedObject("gf", MbTest::StatesController(kGfStates));
        Engine::GameObject &crazy = Engine::CreateObject("crazyTings");
        Engine::GameObject &bf = MbTest::AnimatedObject("bf", MbTest::StatesController(kBfStates));
        auto &bfAnim = bf.AddComponent<BfAnimations>();
        Engine::GameObject &crezy =
            MbTest::AnimatedObject("bfCrezy", MbTest::StatesController(kBfStates));
        auto &crezyAnim = crezy.AddComponent<BfAnimations>();
        // Both start hidden, so the checks below also show that a title without a match leaves
        // them hidden.
        crazy.SetActive(false);
        crezy.SetActive(false);
        settings.boyfriendAnimation = Engine::Handle<BfAnimations>(bfAnim);
        auto &script = Engine::CreateObject("script").AddComponent<SorrelBacground>();
        script.Gf = Engine::Handle<Engine::Animator>(gf.GetComponent<Engine::Animator>());
        script.crazyTings = crazy.handle();
        script.boyfriendAnimation = Engine::Handle<BfAnimations>(crezyAnim);
        script.bf = bf.handle();
        script.bfCrezy = crezy.handle();
        Step(1);
        const std::string label = "'" + c.title + "'";
        EXPECT_EQ(crazy.activeSelf(), match) << label;
        EXPECT_EQ(bf.activeSelf(), !match) << label;
        EXPECT_EQ(crezy.activeSelf(), match) << label;
        EXPECT_EQ(gf.GetComponent<Engine::Animator>()->IsInState("GfScared"), match) << label;
        // Being visible is not enough: the settings must also name the replacement, since the
        // gameplay plays its poses through this handle.
        EXPECT_EQ(settings.boyfriendAnimation.get(), match ? &crezyAnim : &bfAnim) << label;
        SceneReset();
    }
}

// Covers two effects with different timing. The furnace is checked after the first frame, while gf
// is checked after being pushed into another state, so a script that played "Scared" only once at
// the start would fail.
TEST_F(SongSwitchTest, BraskKeepsTheBopperScaredEveryFrame) {
    for (const TitleCase &c : CasesFor(braskbackgrond::kSong)) {
        Choose(c);
        const bool match = c.title == braskbackgrond::kSong;
        Engine::GameObject &gf = MbTest::AnimatedObject("gf", MbTest::StatesController(kGfStates));
        Engine::GameObject &furnace =
            MbTest::AnimatedObject("Furnace", MbTest::StatesController({"Idle", "Brask Moving"}));
        auto &script = Engine::CreateObject("script").AddComponent<braskbackgrond>();
        auto *gfAnimator = gf.GetComponent<Engine::Animator>();
        script.Gf = Engine::Handle<Engine::Animator>(gfAnimator);
        script.Bg = Engine::Handle<Engine::Animator>(furnace.GetComponent<Engine::Animator>());
        Step(1);
        const std::string label = "'" + c.title + "'";
        EXPECT_EQ(furnace.GetComponent<Engine::Animator>()->IsInState("Brask Moving"), match)
            << label;
        gfAnimator->Play("Gf-Dance-Right"); // a beat or a miss moved it on
        // On a match this frame must bring "Scared" back. On any other title gf has to stay in the
        // state just played, which shows that the script leaves her alone.
        Step(1);
        EXPECT_EQ(gfAnimator->IsInState("Scared"), match) << label;
        SceneReset();
    }
}

} // namespace
} // namespace Marrowbeat
