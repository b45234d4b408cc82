/*
 * Keeps ads loaded through one AdSdk object and pays out rewards. Awake claims the static instance
 * and creates the SDK, Start fills in its event handlers, and StartSdk then initialises it and
 * asks for the first two loads. From there Update polls the SDK, and the handlers keep the cycle
 * going: a failed load is retried through Invoke, a closed ad is replaced by a new load, and a
 * granted reward starts RewardRoutine. Rewards share the adCallBack slot, whichever path pays
 * them.
 */
#include "ads/IronSourceDemoScript.h"

#include "ads/AdSettings.h"
#include "ads/InterstitialManager.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat {

IronSourceDemoScript *IronSourceDemoScript::instace = nullptr;
// Reward requests that found no ready ad since the last payout made for reaching ten.
int IronSourceDemoScript::cc = 0;
int IronSourceDemoScript::interstitialRequests = 0;

void IronSourceDemoScript::Awake() {
    // A second copy leaves before it creates an SDK, so its sdk_ stays null; duplicate_ also stops
    // its Start from doing anything.
    if (instace != nullptr && instace != this) {
        duplicate_ = true;
        Engine::Destroy(gameObject());
        return;
    }
    instace = this;
    Engine::SceneManager::DontDestroyOnLoad(gameObject());
    InterAdUnitId = AdSettings::InterstitialUnitId();
    RewardAdUnitId = AdSettings::RewardedUnitId();
    sdk_ = AdSdk::Create();
    // Taken from the real state so that the first Update does not log a focus change that never
    // happened.
    focused_ = Engine::Application::isFocused();
}

void IronSourceDemoScript::Start() {
    if (duplicate_ || !sdk_) {
        return;
    }
    // The handlers go in before StartSdk, so no answer to the first loads can be missed.
    RegisterEvents();
    // With the ads off the SDK is not even started; a reward request with the ads back on
    // starts it.
    if (AdSettings::Enabled()) {
        StartSdk();
    }
}

void IronSourceDemoScript::StartSdk() {
    // ShowReward calls this on every request, so repeats must do nothing. With the ads off
    // sdkStarted_ stays false, and a later call can still start the SDK.
    if (sdkStarted_ || !sdk_ || !AdSettings::Enabled()) {
        return;
    }
    sdkStarted_ = true;
    sdk_->SetAppKey(AdSettings::AppKey());
    sdk_->Init();
    LoadInterstitial();
    LoadRewardedAd();
}

// The handlers capture this; the SDK that holds them belongs to this object through sdk_.
void IronSourceDemoScript::RegisterEvents() {
    AdSdkEvents &e = sdk_->events;
    e.initialized = [] {};

    e.interstitialLoaded = [this] { retryAttempt = 0; };
    e.interstitialLoadFailed = [this](const std::string &error) {
        // Counted before the delay is worked out: the third failure in a row makes retryAttempt 3
        // and waits 8 s. A successful load sets it back to 0.
        ++retryAttempt;
        double delay = BackOffSeconds(retryAttempt);
        Engine::Log::Info("Interstitial ad did not load (" + error + "); next try in " +
                          std::to_string(static_cast<int>(delay)) + " s");
        Invoke("LoadInterstitial", delay);
    };
    // Only failed loads back off; an ad that could not be displayed is replaced at once.
    e.interstitialDisplayFailed = [this](const std::string &) { LoadInterstitial(); };
    e.interstitialHidden = [this] { LoadInterstitial(); };
    e.interstitialDisplayed = [] {};
    e.interstitialClicked = [] {};

    // Rewarded ads have their own counter, so failures of one kind do not lengthen the wait of the
    // other.
    e.rewardedLoaded = [this] { retryAttempt2 = 0; };
    e.rewardedLoadFailed = [this](const std::string &error) {
        ++retryAttempt2;
        double delay = BackOffSeconds(retryAttempt2);
        Engine::Log::Info("Rewarded ad did not load (" + error + "); next try in " +
                          std::to_string(static_cast<int>(delay)) + " s");
        Invoke("LoadRewardedAd", delay);
    };
    e.rewardedDisplayFailed = [this](const std::string &) { LoadRewardedAd(); };
    e.rewardedHidden = [this] { LoadRewardedAd(); };
    e.rewardedReceivedReward = [this] { StartRoutine(RewardRoutine()); };
    e.rewardedDisplayed = [] {};
    e.rewardedClicked = [] {};
    e.rewardedRevenuePaid = [] {};
}

void IronSourceDemoScript::Update() {
    if (sdk_) {
        sdk_->Poll();
    }
    // The desktop's pause and resume: the window losing and regaining the focus.
    bool focused = Engine::Application::isFocused();
    if (focused != focused_) {
        focused_ = focused;
        Engine::Log::Info(std::string("OnApplicationPause: ") + (focused ? "False" : "True"));
    }
}

void IronSourceDemoScript::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the live object.
    if (instace == this) {
        instace = nullptr;
    }
}

IronSourceDemoScript &IronSourceDemoScript::Get() {
    if (instace == nullptr) {
        Engine::GameObject &go = Engine::CreateObject("IronSource");
        go.AddComponent<IronSourceDemoScript>();
        if (instace == nullptr) {
            // Awake runs when the object is first active; make sure the instance is known.
            instace = go.GetComponent<IronSourceDemoScript>();
        }
    }
    InterstitialManager::Get();
    return *instace;
}

double IronSourceDemoScript::BackOffSeconds(int attempts) {
    // Clamped to 0..6 before the power: -1 gives 1 s, 3 gives 8 s, 9 gives 64 s.
    return std::pow(2.0, std::min(6, std::max(0, attempts)));
}

void IronSourceDemoScript::ShowIronInterstitial() {
    // Counted before the check of the settings, so requests made with the ads off are included.
    ++interstitialRequests;
    Get();
    if (!AdSettings::Enabled()) {
        return;
    }
    InterstitialManager::Get().ShowInterstitial();
}

void IronSourceDemoScript::IronShowReward(AdCallBack callback) {
    Get().ShowReward(std::move(callback));
}

void IronSourceDemoScript::ShowReward(AdCallBack callback) {
    // There is one slot, so a newer request replaces the callback of one still waiting.
    adCallBack = std::move(callback);
    if (!AdSettings::Enabled()) {
        // With ads off the reward is paid without one.
        StartRoutine(RewardRoutine());
        return;
    }
    StartSdk();
    if (sdk_ && sdk_->IsRewardedReady(RewardAdUnitId)) {
        sdk_->ShowRewarded(RewardAdUnitId);
        return;
    }
    // Nine such requests only ask for a load; the tenth sets cc to 0 and pays. A request that
    // shows an ad leaves cc alone, so the ten need not be in a row.
    cc += 1;
    LoadRewardedAd();
    if (cc == 10) {
        cc = 0;
        StartRoutine(RewardRoutine());
    }
}

void IronSourceDemoScript::LoadInterstitial() {
    // Checked again here because a delayed retry can arrive after the ads were turned off.
    if (sdk_ && AdSettings::Enabled()) {
        sdk_->LoadInterstitial(InterAdUnitId);
    }
}

void IronSourceDemoScript::LoadRewardedAd() {
    if (sdk_ && AdSettings::Enabled()) {
        sdk_->LoadRewarded(RewardAdUnitId);
    }
}

void IronSourceDemoScript::Invoke(const std::string &methodName, double seconds) {
    StartRoutine(InvokeRoutine(methodName, seconds));
}

// methodName is taken by value so that the coroutine keeps its own copy during the wait.
Engine::Routine IronSourceDemoScript::InvokeRoutine(std::string methodName, double seconds) {
    co_await Engine::WaitForSeconds{seconds};
    if (methodName == "LoadInterstitial") {
        LoadInterstitial();
    } else if (methodName == "LoadRewardedAd") {
        LoadRewardedAd();
    } else {
        Engine::Log::Warning("Invoke: no method named " + methodName);
    }
}

Engine::Routine IronSourceDemoScript::RewardRoutine() {
    co_await Engine::NextFrame{};
    // Read after the wait, so the callback stored last is the one called; calling an empty
    // std::function would throw.
    if (adCallBack) {
        adCallBack();
    }
}

} // namespace Marrowbeat
