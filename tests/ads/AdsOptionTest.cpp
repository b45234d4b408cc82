// The Ads row's panel: the switch stores the choice, keys work it, off closes a showing page.
#include "ads/AdTestRig.h"

#include "ads/AdsOption.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

using Marrowbeat::AdSettings;
using Marrowbeat::AdsOption;
using Marrowbeat::InterstitialManager;
using Marrowbeat::IronSourceDemoScript;

namespace {

// Drives the ads switch as a player would and checks what it does to the stored setting, a showing
// page and the SDK. Open puts the panel on a new canvas, leaves it off for a frame and then turns
// it on, so a test gets a panel that has just been enabled. Press turns a key into two frames of
// input. The page tests first bring the manager to the state they need, through the local server
// and the scripted web view, and then flip the toggle.
class AdsOptionTest : public MbTest::AdTest {
protected:
    AdsOption &Open() {
        Engine::GameObject &canvas = Engine::CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().Stretch();
        Engine::GameObject &panel = AdsOption::BuildPanel(canvas.transform());
        panel.SetActive(false);
        Step();
        panel.SetActive(true);
        Step();
        return *panel.GetComponent<AdsOption>();
    }

    // Down and up go out in separate frames, so the same key pressed twice counts as two presses.
    void Press(int key) {
        Engine::Input::QueueKey(key, true);
        Step();
        Engine::Input::QueueKey(key, false);
        Step();
    }
};

} // namespace

TEST_F(AdsOptionTest, TheSwitchShowsAndStoresTheChoice) {
    AdsOption &option = Open();
    EXPECT_TRUE(option.toggle->isOn()) << "ads are on by default";
    Press(Engine::KeyCode::RightArrow);
    EXPECT_FALSE(option.toggle->isOn());
    // The fallback is 1, so a 0 can only have been stored.
    EXPECT_EQ(Engine::SettingsStore::GetInt(AdSettings::kEnabledKey, 1), 0);
    EXPECT_FALSE(AdSettings::Enabled());
    Press(Engine::KeyCode::Space);
    EXPECT_TRUE(AdSettings::Enabled());
    Press(Engine::KeyCode::Return);
    EXPECT_FALSE(option.gameObject().activeSelf()) << "Return closes the panel";
}

TEST_F(AdsOptionTest, TurningAdsOffClosesAShowingPageAndGivesTheTimeBack) {
    server.Route("/page.html", MbTest::Page("<p>bones</p>"));
    server.Route("/ad_config.json", MbTest::Json(R"({"adPatternMode":1,"displayUrl":")" +
                                                 server.Url("/page.html") + R"("})"));
    IronSourceDemoScript::Get();
    InterstitialManager &m = InterstitialManager::Get();
    m.waitTime = 10.0f;
    Step();
    Deliver(m.lastRequest());
    ASSERT_NE(View(), nullptr);
    View()->FinishLoading();
    Step();
    ASSERT_TRUE(m.isReady);
    IronSourceDemoScript::ShowIronInterstitial();
    // Fifteen frames at 60 a second are 0.25 s, past the 0.2 s between the request and the page.
    Step(15);
    ASSERT_TRUE(m.showing());
    AdsOption &option = Open();
    // Set directly, as a showing page keeps key presses from the game.
    option.toggle->SetIsOn(false);
    EXPECT_FALSE(m.showing());
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    EXPECT_EQ(View(), nullptr) << "the page is taken down: nothing of it can open a link";
    EXPECT_FALSE(m.isReady);
}

TEST_F(AdsOptionTest, AdsTurnedOnAfterAnOffStartAskForTheirConfigurationAndStartTheSdk) {
    server.Route("/ad_config.json", MbTest::Json(R"({"adPatternMode":1,"displayUrl":")" +
                                                 server.Url("/page.html") + R"("})"));
    AdSettings::SetEnabled(false);
    IronSourceDemoScript::Get();
    InterstitialManager &m = InterstitialManager::Get();
    Step(120);
    EXPECT_TRUE(server.requests().empty());
    ASSERT_NE(sdk, nullptr);
    EXPECT_FALSE(sdk->initialised());

    AdsOption &option = Open();
    EXPECT_FALSE(option.toggle->isOn());
    option.toggle->SetIsOn(true);
    EXPECT_TRUE(sdk->initialised());
    ASSERT_TRUE(m.fetching());
    Deliver(m.lastRequest());
    // The scripted view makes no request of its own, so page.html needs no route here.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/ad_config.json"});
    ASSERT_NE(View(), nullptr) << "the page is loading";
}
