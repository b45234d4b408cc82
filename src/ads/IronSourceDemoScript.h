// The ad mediation object: interstitials and rewarded ads, one instance for the whole process.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace Marrowbeat {

// No ad network is built in yet, so no ad is ever ready: interstitials show nothing, and
// reward requests are counted; every tenth one pays the reward, one frame later.
class IronSourceDemoScript final : public Engine::Component {
public:
    using AdCallBack = std::function<void()>;

    static IronSourceDemoScript *instace;
    AdCallBack adCallBack;
    static int cc;
    std::string InterAdUnitId = "0000000000000000";
    int retryAttempt = 0;
    std::string RewardAdUnitId = "0000000000000000";
    int retryAttempt2 = 0;

    // Safe to call with no mediation object: a request then creates it.
    static void ShowIronInterstitial();
    static void IronShowReward(AdCallBack callback);

    // Interstitial requests seen (nothing is shown without an ad network).
    static int interstitialRequests;

    void Awake() override;
    void OnDestroy() override;

    // The one live object, created (and kept across scene loads) on first use.
    static IronSourceDemoScript &Get();

    void ShowReward(AdCallBack callback);

private:
    Engine::Routine RewardRoutine();
    bool duplicate_ = false;
};

} // namespace Marrowbeat
