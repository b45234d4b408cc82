// The mediation object with a scripted SDK: rewards, the tenth-request rule, back-off.
#include "ads/AdTestRig.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using Marrowbeat::AdSettings;
using Marrowbeat::IronSourceDemoScript;
using Marrowbeat::ScriptedAdSdk;
using Event = Marrowbeat::ScriptedAdSdk::Event;

namespace {

// The rig's `sdk` stays null until the mediation object has made its SDK through the factory, so
// the tests touch it only after Started().
class AdMediationTest : public MbTest::AdTest {
protected:
    // The mediation object after its first frame (SDK initialised, both ads asked for).
    IronSourceDemoScript &Started() {
        IronSourceDemoScript &ads = IronSourceDemoScript::Get();
        Step();
        return ads;
    }

    // The frames at which the game asked the SDK for `what`.
    std::vector<int> Frames(const std::string &what) const {
        std::vector<int> frames;
        for (const auto &c : sdk->calls()) {
            if (c.what == what) {
                frames.push_back(c.frame);
            }
        }
        return frames;
    }
};

} // namespace

TEST_F(AdMediationTest, StartInitialisesWithTheStoredKeyAndLoadsBothUnits) {
    // Both settings are written before Started(), because the object reads them while starting.
    // The interstitial unit is left unset, which lets the same test cover the fall back to its
    // default.
    Engine::SettingsStore::SetString(AdSettings::kAppKeyKey, "key-from-settings");
    Engine::SettingsStore::SetString(AdSettings::kRewardedUnitKey, "00000000000000aa");
    Started();
    ASSERT_NE(sdk, nullptr);
    EXPECT_TRUE(sdk->initialised());
    EXPECT_EQ(sdk->appKey(), "key-from-settings");
    ASSERT_EQ(sdk->Count("LoadInterstitial"), 1);
    ASSERT_EQ(sdk->Count("LoadRewarded"), 1);
    for (const auto &c : sdk->calls()) {
        if (c.what == "LoadInterstitial") {
            EXPECT_EQ(c.unitId, AdSettings::kDefaultInterstitialUnit);
        }
        if (c.what == "LoadRewarded") {
            EXPECT_EQ(c.unitId, "00000000000000aa");
        }
    }
}

TEST_F(AdMediationTest, TheDefaultsAreAKeyAndTwoUnitsOfTheRightShape) {
    const std::string key = AdSettings::kDefaultAppKey;
    // Only the shape is checked: 86 characters from the letters, digits, dash and underscore for
    // the key, 16 lowercase hex digits for each unit. A search that finds no other character
    // returns npos.
    EXPECT_EQ(key.size(), 86u);
    EXPECT_EQ(
        key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"),
        std::string::npos);
    for (const std::string unit :
         {AdSettings::kDefaultInterstitialUnit, AdSettings::kDefaultRewardedUnit}) {
        EXPECT_EQ(unit.size(), 16u);
        EXPECT_EQ(unit.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST_F(AdMediationTest, NineRequestsWithoutAnAdPayNothingTheTenthPaysOneFrameLater) {
    IronSourceDemoScript &ads = Started();
    int rewards = 0;
    // Each round adds one to cc and one load to the single load made at start. The two steps leave
    // room for a reward paid a frame late, so an early payout would be seen.
    for (int i = 0; i < 9; ++i) {
        IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
        Step(2);
    }
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(IronSourceDemoScript::cc, 9);
    // Every request without a ready ad asks for one.
    EXPECT_EQ(sdk->Count("LoadRewarded"), 1 + 9);
    EXPECT_EQ(sdk->Count("ShowRewarded"), 0);

    // The tenth request sets cc back to 0 inside the call itself, while the callback waits for the
    // next frame. The five extra steps further down show that it runs once and not again.
    IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
    EXPECT_EQ(IronSourceDemoScript::cc, 0);
    EXPECT_EQ(rewards, 0) << "the reward comes one frame later, not at once";
    Step();
    EXPECT_EQ(rewards, 1);
    Step(5);
    EXPECT_EQ(rewards, 1);
    (void)ads;
}

TEST_F(AdMediationTest, AReadyAdIsShownAndItsRewardEventPaysOneFrameLater) {
    Started();
    // At() books an event for a frame number, and frameCount + 1 is the next frame to be stepped.
    // It has to be booked before the Step, or its frame would already be past.
    sdk->At(Engine::Time::frameCount + 1, Event::RewardedLoaded);
    Step(2);
    int rewards = 0;
    IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
    EXPECT_EQ(sdk->Count("ShowRewarded"), 1);
    EXPECT_EQ(IronSourceDemoScript::cc, 0) << "a shown ad is not counted";
    // Three frames pass with the ad up and no reward event, so showing an ad is not enough to be
    // paid.
    Step(3);
    EXPECT_EQ(rewards, 0) << "no reward before the SDK grants it";

    const int granted = Engine::Time::frameCount + 1;
    sdk->At(granted, Event::RewardedReceivedReward);
    Step(); // the event arrives
    EXPECT_EQ(rewards, 0);
    Step(); // one frame later
    EXPECT_EQ(rewards, 1);

    // Closing the ad asks for the next one at once.
    const int loadsBefore = sdk->Count("LoadRewarded");
    sdk->At(Engine::Time::frameCount + 1, Event::RewardedHidden);
    Step();
    EXPECT_EQ(sdk->Count("LoadRewarded"), loadsBefore + 1);
}

TEST_F(AdMediationTest, DisplayFailuresAndClosesLoadAgainAtOnce) {
    struct Case {
        Event event;
        const char *load;
    };
    // The four cases share one session, so each compares its load count with the one taken just
    // before its own event.
    const Case cases[] = {
        {Event::InterstitialDisplayFailed, "LoadInterstitial"},
        {Event::InterstitialHidden, "LoadInterstitial"},
        {Event::RewardedDisplayFailed, "LoadRewarded"},
        {Event::RewardedHidden, "LoadRewarded"},
    };
    Started();
    for (const Case &c : cases) {
        const int before = sdk->Count(c.load);
        const int frame = Engine::Time::frameCount + 1;
        sdk->At(frame, c.event);
        Step();
        ASSERT_EQ(sdk->Count(c.load), before + 1) << c.load;
        // The load must carry the same frame number as the event. A load that went through the
        // back-off would come at least two seconds later and fail here.
        EXPECT_EQ(Frames(c.load).back(), frame) << c.load;
    }
}

TEST_F(AdMediationTest, FailedLoadsComeBackAfterTwoFourEightUpToSixtyFourSeconds) {
    Started();
    // From here on the SDK answers each new load with no fill, so after one scripted failure per
    // unit the back-off drives itself.
    sdk->answerLoads = ScriptedAdSdk::Answer::NoFill;
    // The loads made at start had no answer set: fail them now.
    sdk->At(Engine::Time::frameCount + 1, Event::InterstitialLoadFailed);
    sdk->At(Engine::Time::frameCount + 1, Event::RewardedLoadFailed);
    // 2+4+8+16+32+64+64 seconds of back-off, a frame for each answer, and some to spare.
    Step(60 * 200);
    const int seconds[] = {2, 4, 8, 16, 32, 64, 64};
    for (const char *what : {"LoadInterstitial", "LoadRewarded"}) {
        std::vector<int> frames = Frames(what);
        // Eight loads are the one at start and seven retries. Their waits add up to 190 of the 200
        // seconds stepped, and a ninth load would need another 64, so the count is steady. For k =
        // 0 the gap is 1 + 120 frames, for k = 6 it is 1 + 3840, each give or take one.
        ASSERT_EQ(frames.size(), 8u) << what;
        for (std::size_t k = 0; k < 7; ++k) {
            // The failure arrives the frame after the load; the wait starts then.
            EXPECT_NEAR(frames[k + 1] - frames[k], 1 + 60 * seconds[k], 1) << what << " #" << k;
        }
    }
}

TEST_F(AdMediationTest, ALoadedAdResetsTheBackOffToTwoSeconds) {
    IronSourceDemoScript &ads = Started();
    // Stepping 70 seconds outlasts even the longest wait of 64, so the delayed load is out before
    // the next failure is scripted and the attempts go 1, 2, 3.
    for (int failures = 1; failures <= 3; ++failures) {
        sdk->At(Engine::Time::frameCount + 1, Event::InterstitialLoadFailed);
        Step();
        EXPECT_EQ(ads.retryAttempt, failures);
        Step(60 * 70); // the delayed load is made (and left unanswered)
    }
    sdk->At(Engine::Time::frameCount + 1, Event::InterstitialLoaded);
    Step();
    EXPECT_EQ(ads.retryAttempt, 0);
    const int loads = sdk->Count("LoadInterstitial");
    sdk->At(Engine::Time::frameCount + 1, Event::InterstitialLoadFailed);
    Step();
    const int failedAt = Engine::Time::frameCount;
    // The limit of 600 frames tells a reset from none: after a reset the wait is 2 seconds or 120
    // frames, while a fourth failure in a row would wait 16 seconds or 960 frames.
    ASSERT_TRUE(StepUntil([&] { return sdk->Count("LoadInterstitial") > loads; }, 600));
    EXPECT_NEAR(Engine::Time::frameCount - failedAt, 120, 2);
    // The wait doubles with each attempt and stops growing at the sixth: 2 to the power 0 is 1, to
    // the power 6 is 64, and attempt 40 still gives 64.
    EXPECT_EQ(IronSourceDemoScript::BackOffSeconds(0), 1.0);
    EXPECT_EQ(IronSourceDemoScript::BackOffSeconds(6), 64.0);
    EXPECT_EQ(IronSourceDemoScript::BackOffSeconds(40), 64.0);
}

TEST_F(AdMediationTest, TheBackOffWaitsInGameTimeAndStandsStillWhileTheGameIsFrozen) {
    Started();
    sdk->At(Engine::Time::frameCount + 1, Event::RewardedLoadFailed);
    Step();
    const int loads = sdk->Count("LoadRewarded");
    // The 300 frozen frames are more than twice the 120 that the first back-off takes at normal
    // speed, so a wait on real time would have ended here.
    Engine::Time::timeScale = 0.0f;
    Step(60 * 5);
    EXPECT_EQ(sdk->Count("LoadRewarded"), loads);
    Engine::Time::timeScale = 1.0f;
    // 200 frames cover the full two seconds, so it does not matter how much of the wait had passed
    // before the freeze.
    EXPECT_TRUE(StepUntil([&] { return sdk->Count("LoadRewarded") > loads; }, 200));
}

TEST_F(AdMediationTest, WithAdsOffTheRewardIsPaidWithoutAnAd) {
    AdSettings::SetEnabled(false);
    Started();
    // A loaded ad is scripted on purpose: that none is shown must then come from the setting and
    // not from having no ad. cc also stays 0, as a request paid this way is not counted.
    sdk->At(Engine::Time::frameCount + 1, Event::RewardedLoaded);
    Step(2);
    int rewards = 0;
    IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
    Step();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(sdk->Count("ShowRewarded"), 0);
    EXPECT_EQ(IronSourceDemoScript::cc, 0);
}

TEST_F(AdMediationTest, TheDesktopSdkHasNoFillAndTheTenthRequestStillPays) {
    // The empty factory replaces the one the rig set, so `sdk` stays null in this test and only
    // the object's own counters can be read. It must be cleared before Started(), which makes the
    // SDK.
    Marrowbeat::AdSdk::SetFactory({});
    IronSourceDemoScript &ads = Started();
    Step(2);
    EXPECT_EQ(ads.retryAttempt, 1) << "the first interstitial load failed with no fill";
    EXPECT_EQ(ads.retryAttempt2, 1);
    int rewards = 0;
    for (int i = 0; i < 10; ++i) {
        IronSourceDemoScript::IronShowReward([&rewards] { ++rewards; });
        Step();
    }
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdMediationTest, ASecondMediationObjectDestroysItselfAndTheFirstStays) {
    IronSourceDemoScript &first = Started();
    // Adding the component by hand goes past Get(), which would have returned the first object.
    // The steps give the second one the frames it needs to remove itself.
    Engine::GameObject &other = Engine::CreateObject("IronSource2");
    other.AddComponent<IronSourceDemoScript>();
    Step(2);
    EXPECT_EQ(IronSourceDemoScript::instace, &first);
    EXPECT_EQ(sdk->Count("Init"), 1) << "the second object made no SDK of its own";
}
