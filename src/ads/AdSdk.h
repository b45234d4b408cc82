// The ad mediation SDK as the game sees it: one key, interstitial and rewarded ad units.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Marrowbeat {

// The SDK's events, set by the mediation object before Init. Every one runs on the main
// thread, from Poll, never inside a call made on the SDK.
struct AdSdkEvents {
    std::function<void()> initialized;

    std::function<void()> interstitialLoaded;
    std::function<void(const std::string &error)> interstitialLoadFailed;
    std::function<void()> interstitialDisplayed;
    std::function<void(const std::string &error)> interstitialDisplayFailed;
    std::function<void()> interstitialClicked;
    std::function<void()> interstitialHidden;

    std::function<void()> rewardedLoaded;
    std::function<void(const std::string &error)> rewardedLoadFailed;
    std::function<void()> rewardedDisplayed;
    std::function<void(const std::string &error)> rewardedDisplayFailed;
    std::function<void()> rewardedClicked;
    std::function<void()> rewardedHidden;
    std::function<void()> rewardedReceivedReward;
    std::function<void()> rewardedRevenuePaid;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    AdSdkEvents events;

    virtual void SetAppKey(const std::string &appKey) = 0;
    virtual void Init() = 0;
    virtual void LoadInterstitial(const std::string &unitId) = 0;
    virtual bool IsInterstitialReady(const std::string &unitId) const = 0;
    virtual void ShowInterstitial(const std::string &unitId) = 0;
    virtual void LoadRewarded(const std::string &unitId) = 0;
    virtual bool IsRewardedReady(const std::string &unitId) const = 0;
    virtual void ShowRewarded(const std::string &unitId) = 0;
    // Once a frame: delivers the events that are due.
    virtual void Poll() = 0;

    // The SDK the game gets: the factory's when one is set (tests), else the desktop's.
    static std::unique_ptr<AdSdk> Create();
    using Factory = std::function<std::unique_ptr<AdSdk>()>;
    static void SetFactory(Factory factory);
};

// The desktop has no ad network: it initialises, and every load fails with "no fill", one
// frame later. Interstitials therefore come from the web pages, rewards by the count.
class DesktopAdSdk final : public AdSdk {
public:
    void SetAppKey(const std::string &appKey) override { appKey_ = appKey; }
    void Init() override;
    void LoadInterstitial(const std::string &unitId) override;
    bool IsInterstitialReady(const std::string &) const override { return false; }
    void ShowInterstitial(const std::string &unitId) override;
    void LoadRewarded(const std::string &unitId) override;
    bool IsRewardedReady(const std::string &) const override { return false; }
    void ShowRewarded(const std::string &unitId) override;
    void Poll() override;

private:
    using Failure = std::function<void(const std::string &error)> AdSdkEvents::*;
    // The next Poll tells the failure's handler (when one is set) why.
    void FailNext(Failure failure, const char *why);

    std::string appKey_;
    std::vector<std::function<void()>> due_;
};

} // namespace Marrowbeat
