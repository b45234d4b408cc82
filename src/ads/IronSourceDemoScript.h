// The ad mediation object: interstitials and rewarded ads, one instance for the whole process.
#pragma once

#include "ads/AdSdk.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>

namespace Marrowbeat {

// Owns the ad SDK: keeps one interstitial and one rewarded ad loading (failed loads come back
// after 2, 4, 8 ... 64 seconds), shows a rewarded ad on request and pays its reward one frame
// after the SDK grants it. Without a ready rewarded ad every tenth request pays anyway.
// Interstitial requests go to the web-page interstitials (InterstitialManager).
class IronSourceDemoScript final : public Engine::Component {
public:
    using AdCallBack = std::function<void()>;

    static IronSourceDemoScript *instace;
    AdCallBack adCallBack;
    static int cc;
    std::string InterAdUnitId;
    int retryAttempt = 0;
    std::string RewardAdUnitId;
    int retryAttempt2 = 0;

    // Safe to call with no mediation object: a request then creates it.
    static void ShowIronInterstitial();
    static void IronShowReward(AdCallBack callback);

    // Interstitial requests seen.
    static int interstitialRequests;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The one live object, created (and kept across scene loads) on first use, together with
    // the interstitial manager.
    static IronSourceDemoScript &Get();

    void ShowReward(AdCallBack callback);
    // Initialises the SDK and loads both units, once (not with the ads off; Options -> Ads
    // calls it when they are turned on).
    void StartSdk();
    void LoadInterstitial();
    void LoadRewardedAd();
    // Calls LoadInterstitial or LoadRewardedAd by name after `seconds` of game time.
    void Invoke(const std::string &methodName, double seconds);

    AdSdk *sdk() const { return sdk_.get(); }
    // The delay before the next load after `attempts` failures in a row: 2^min(6, attempts).
    static double BackOffSeconds(int attempts);

private:
    Engine::Routine RewardRoutine();
    Engine::Routine InvokeRoutine(std::string methodName, double seconds);
    void RegisterEvents();
    std::unique_ptr<AdSdk> sdk_;
    bool sdkStarted_ = false;
    bool duplicate_ = false;
    bool focused_ = true;
};

} // namespace Marrowbeat
