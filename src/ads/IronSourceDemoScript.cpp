#include "ads/IronSourceDemoScript.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Marrowbeat {

IronSourceDemoScript *IronSourceDemoScript::instace = nullptr;
int IronSourceDemoScript::cc = 0;
int IronSourceDemoScript::interstitialRequests = 0;

void IronSourceDemoScript::Awake() {
    if (instace != nullptr && instace != this) {
        duplicate_ = true;
        Engine::Destroy(gameObject());
        return;
    }
    instace = this;
    Engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void IronSourceDemoScript::OnDestroy() {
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
    return *instace;
}

void IronSourceDemoScript::ShowIronInterstitial() {
    ++interstitialRequests;
    // The web-view interstitials arrive with the advertising issue; nothing is shown yet.
}

void IronSourceDemoScript::IronShowReward(AdCallBack callback) {
    Get().ShowReward(std::move(callback));
}

void IronSourceDemoScript::ShowReward(AdCallBack callback) {
    adCallBack = std::move(callback);
    // No rewarded ad is ever ready without an ad network: count the request.
    cc += 1;
    if (cc == 10) {
        cc = 0;
        StartRoutine(RewardRoutine());
    }
}

Engine::Routine IronSourceDemoScript::RewardRoutine() {
    co_await Engine::NextFrame{};
    if (adCallBack) {
        adCallBack();
    }
}

} // namespace Marrowbeat
