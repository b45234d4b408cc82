/*
 * Checks the pause menu, the counter behind rewarded ads, the game-over screen and the countdown,
 * each built from bare objects without a full scene. Tests fill in a component's public fields by
 * hand, then step frames so that it can act on them. The reward counter and the defeat counter are
 * static and carry over between objects, so the tests that depend on them set a starting value
 * first.
 */
#include "common/EngineFixture.h"

#include "ads/IronSourceDemoScript.h"
#include "core/GlobalDataRudiv.h"
#include "core/Songdata.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "hud/BfDed.h"
#include "hud/Countdown.h"
#include "hud/PauseItem.h"
#include "hud/PauseScreen.h"

#include <gtest/gtest.h>

namespace MbTest {
namespace {

using namespace Marrowbeat;

class PauseScreenTest : public EngineFixture {
protected:
    // Builds a menu of three entries. The fields are all filled in before the first step, so the
    // screen never runs with missing contents or items. Each item's id equals its place in the
    // items list.
    void SetUp() override {
        EngineFixture::SetUp();
        Engine::GameObject &go = Engine::CreateObject("Pause");
        Engine::GameObject &contents = Engine::CreateObject("Contents", &go.transform());
        contents.AddComponent<Engine::RectTransform>();
        layout = &contents.AddComponent<Engine::VerticalLayoutGroup>();
        screen = &go.AddComponent<PauseScreen>();
        screen->contents = &contents.transform();
        for (int i = 0; i < 3; ++i) {
            Engine::GameObject &entry = Engine::CreateObject("Entry", &contents.transform());
            entry.AddComponent<Engine::RectTransform>();
            auto &text = entry.AddComponent<Engine::Text>();
            text.fontSize = 40;
            auto &item = entry.AddComponent<PauseItem>();
            item.freeplay = screen;
            item.id = i;
            item.text = &text;
            screen->items.push_back(&item);
        }
        Step(1);
    }
    Engine::VerticalLayoutGroup *layout = nullptr;
    PauseScreen *screen = nullptr;
};

TEST_F(PauseScreenTest, UpOnTheFirstEntryWrapsToTheLast) {
    const int before = layout->padding.top;
    Engine::Input::QueueKey(273, true);
    Step(1);
    Engine::Input::QueueKey(273, false);
    // Forty frames give the menu time to reach its final padding and font sizes before they are
    // read.
    Step(40);
    EXPECT_EQ(screen->selectedItem, 2);
    // The padding drops by 208 for each entry below the first, so index 2 lies 2 * 208 = 416 lower
    // than the start.
    EXPECT_EQ(layout->padding.top, before - 416);
    EXPECT_EQ(PauseScreen::btnId, 2);
    EXPECT_EQ(screen->items[2]->text->fontSize, 60);
    EXPECT_EQ(screen->items[0]->text->fontSize, 40);
}

TEST_F(PauseScreenTest, DownMovesOneEntry) {
    const int before = layout->padding.top;
    screen->ClickDown();
    Step(40);
    EXPECT_EQ(screen->selectedItem, 1);
    EXPECT_EQ(layout->padding.top, before - 208);
}

class AdMediationTest : public EngineFixture {};

TEST_F(AdMediationTest, TheTenthRewardRequestPaysOneFrameLater) {
    // The counter outlives a test, so it is zeroed to make the tenth call here really the tenth.
    IronSourceDemoScript::cc = 0;
    int rewards = 0;
    for (int i = 0; i < 9; ++i) {
        IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
        Step(2);
    }
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(IronSourceDemoScript::cc, 9);
    IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
    // The tenth call resets the counter at once, but its callback waits for a later frame. The
    // nine earlier callbacks are never run, which is why the final total is 1.
    EXPECT_EQ(IronSourceDemoScript::cc, 0);
    EXPECT_EQ(rewards, 0);
    Step(2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdMediationTest, ASecondMediationObjectRemovesItself) {
    // Get has to come first so that this object is the registered instance when the second one
    // appears.
    IronSourceDemoScript &first = IronSourceDemoScript::Get();
    Engine::GameObject &other = Engine::CreateObject("Second");
    other.AddComponent<IronSourceDemoScript>();
    Engine::Handle<Engine::GameObject> h(&other);
    Step(1);
    // The whole game object goes, not just the component, and the static pointer still names the
    // first.
    EXPECT_FALSE(h);
    EXPECT_EQ(IronSourceDemoScript::instace, &first);
}

class GameOverTest : public EngineFixture {
protected:
    // Makes a new game-over screen on each call and wires it before the step in which it updates
    // its text and lock. Earlier screens are not removed.
    BfDed &Open() {
        Engine::GameObject &go = Engine::CreateObject("Ded");
        BfDed &ded = go.AddComponent<BfDed>();
        Engine::GameObject &tries = Engine::CreateObject("Tries");
        ded.deadText = &tries.AddComponent<Engine::Text>();
        Engine::GameObject &lock = Engine::CreateObject("Lock");
        ded.lockSkipe = Engine::Handle<Engine::GameObject>(&lock);
        Step(1);
        return ded;
    }
};

TEST_F(GameOverTest, TriesCountDownAndTheSkipUnlocksOnTheFourthDefeat) {
    // Four openings bring this count from 4 to 0. The first three show 3, 2 and 1 tries left; the
    // fourth hides both the text and the lock.
    GlobalDataRudiv::weekDead = 4;
    const char *const shown[3] = {"Skip By Bot After : 3 Tries", "Skip By Bot After : 2 Tries",
                                  "Skip By Bot After : 1 Tries"};
    for (const char *line : shown) {
        BfDed &ded = Open();
        EXPECT_EQ(ded.deadText->text, line);
        EXPECT_TRUE(ded.deadText->gameObject().activeSelf());
        EXPECT_TRUE(ded.lockSkipe->activeSelf());
    }
    BfDed &fourth = Open();
    EXPECT_EQ(GlobalDataRudiv::weekDead, 0);
    EXPECT_FALSE(fourth.deadText->gameObject().activeSelf());
    EXPECT_FALSE(fourth.lockSkipe->activeSelf());
}

TEST(CountdownTest, CaptionsFireOneBeatApart) {
    HeadlessEngine engine;
    ASSERT_TRUE(engine.ok());
    // At 120 beats a minute a beat lasts 500 ms, so the finish at 1.5 s comes three beats after
    // the start. The frame counts bracket it: 88 / 60 is about 1.47 s and 92 / 60 about 1.53 s.
    Songdata::Initialize(120.0f);
    Countdown &c = Engine::CreateObject("Countdown").AddComponent<Countdown>();
    engine.Step(1);
    c.CountdownStart();
    EXPECT_TRUE(c.hasCoundDownStarted);
    engine.Step(88); // 1.47 s
    EXPECT_FALSE(c.hasCountDownFinished);
    engine.Step(4); // past 1.5 s
    EXPECT_TRUE(c.hasCountDownFinished);
}

} // namespace
} // namespace MbTest
