// An ad SDK that tests drive: it records every call and raises the events a test schedules.
#pragma once

#include "ads/AdSdk.h"

#include <string>
#include <vector>

namespace Marrowbeat {

class ScriptedAdSdk final : public AdSdk {
public:
    enum class Event {
        Initialized,
        InterstitialLoaded,
        InterstitialLoadFailed,
        InterstitialDisplayed,
        InterstitialDisplayFailed,
        InterstitialClicked,
        InterstitialHidden,
        RewardedLoaded,
        RewardedLoadFailed,
        RewardedDisplayed,
        RewardedDisplayFailed,
        RewardedClicked,
        RewardedHidden,
        RewardedReceivedReward,
        RewardedRevenuePaid,
    };

    // How loads are answered when the test has not scheduled the answer itself: not at all,
    // with an ad one frame later, or with "no fill" one frame later.
    enum class Answer { None, Fill, NoFill };
    Answer answerLoads = Answer::None;

    // Raised by the first Poll in a frame at or after `frame` (Engine::Time::frameCount).
    void At(int frame, Event event);

    // What the game called, with the frame of each call.
    struct Call {
        std::string what; // "LoadInterstitial", "ShowRewarded", ...
        std::string unitId;
        int frame = 0;
    };
    const std::vector<Call> &calls() const { return calls_; }
    int Count(const std::string &what) const;
    const std::string &appKey() const { return appKey_; }
    bool initialised() const { return initialised_; }

    void SetAppKey(const std::string &appKey) override { appKey_ = appKey; }
    void Init() override;
    void LoadInterstitial(const std::string &unitId) override;
    bool IsInterstitialReady(const std::string &) const override { return interstitialReady_; }
    void ShowInterstitial(const std::string &unitId) override;
    void LoadRewarded(const std::string &unitId) override;
    bool IsRewardedReady(const std::string &) const override { return rewardedReady_; }
    void ShowRewarded(const std::string &unitId) override;
    void Poll() override;

private:
    void Record(const char *what, const std::string &unitId);
    void Raise(Event event);
    struct Scheduled {
        int frame;
        Event event;
    };
    std::vector<Scheduled> scheduled_;
    std::vector<Call> calls_;
    std::string appKey_;
    bool initialised_ = false;
    bool interstitialReady_ = false;
    bool rewardedReady_ = false;
};

} // namespace Marrowbeat
