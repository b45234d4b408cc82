/*
 * Records what the game asks of an ad SDK and plays back events by frame number. Init, loads and
 * shows each add a Call; Init, and loads when answerLoads is set, also queue an event for the next
 * frame. Poll takes the due events out of the queue and hands them to Raise, which updates the
 * ready flags and calls the handler. A show is only recorded, so whatever should follow it has to
 * be queued with At.
 */
#include "ads/ScriptedAdSdk.h"

#include "engine/time/Time.h"

#include <algorithm>

namespace Marrowbeat {

void ScriptedAdSdk::At(int frame, Event event) {
    scheduled_.push_back(Scheduled{frame, event});
}

int ScriptedAdSdk::Count(const std::string &what) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call &c) { return c.what == what; }));
}

void ScriptedAdSdk::Record(const char *what, const std::string &unitId) {
    calls_.push_back(Call{what, unitId, Engine::Time::frameCount});
}

void ScriptedAdSdk::Init() {
    Record("Init", {});
    initialised_ = true;
    // initialised() is true at once, while the event waits for a Poll in a later frame.
    At(Engine::Time::frameCount + 1, Event::Initialized);
}

void ScriptedAdSdk::LoadInterstitial(const std::string &unitId) {
    Record("LoadInterstitial", unitId);
    if (answerLoads != Answer::None) {
        // A load made in frame 10 is answered by the first Poll in frame 11 or later, so the
        // handler does not run inside the load call.
        At(Engine::Time::frameCount + 1,
           answerLoads == Answer::Fill ? Event::InterstitialLoaded : Event::InterstitialLoadFailed);
    }
}

void ScriptedAdSdk::ShowInterstitial(const std::string &unitId) {
    Record("ShowInterstitial", unitId);
}

void ScriptedAdSdk::LoadRewarded(const std::string &unitId) {
    Record("LoadRewarded", unitId);
    if (answerLoads != Answer::None) {
        At(Engine::Time::frameCount + 1,
           answerLoads == Answer::Fill ? Event::RewardedLoaded : Event::RewardedLoadFailed);
    }
}

void ScriptedAdSdk::ShowRewarded(const std::string &unitId) {
    Record("ShowRewarded", unitId);
}

void ScriptedAdSdk::Poll() {
    std::vector<Scheduled> due;
    // Later events move to the front and due ones to the back, both in the order they were queued.
    // In frame 5 a queue of frames 7, 5, 3 keeps 7 and raises 5, then 3.
    auto split =
        std::stable_partition(scheduled_.begin(), scheduled_.end(), [](const Scheduled &s) {
            return s.frame > Engine::Time::frameCount;
        });
    // The due events leave the queue before any is raised, because a handler may load again and so
    // add to scheduled_ during the loop. What it adds waits for another Poll.
    due.assign(split, scheduled_.end());
    scheduled_.erase(split, scheduled_.end());
    for (const Scheduled &s : due) {
        Raise(s.event);
    }
}

void ScriptedAdSdk::Raise(Event event) {
    // Handlers that were not set are skipped; calling an empty std::function would throw.
    auto call = [](const std::function<void()> &f) {
        if (f) {
            f();
        }
    };
    auto fail = [](const std::function<void(const std::string &)> &f, const char *why) {
        if (f) {
            f(why);
        }
    };
    switch (event) {
    case Event::Initialized:
        call(events.initialized);
        break;
    case Event::InterstitialLoaded:
        // Flags change before the handler runs, so a handler that asks whether an ad is ready gets
        // the new state.
        interstitialReady_ = true;
        call(events.interstitialLoaded);
        break;
    case Event::InterstitialLoadFailed:
        interstitialReady_ = false;
        fail(events.interstitialLoadFailed, "no fill");
        break;
    case Event::InterstitialDisplayed:
        // Displaying uses the ad up: it is not ready again until the next loaded event.
        interstitialReady_ = false;
        call(events.interstitialDisplayed);
        break;
    case Event::InterstitialDisplayFailed:
        interstitialReady_ = false;
        fail(events.interstitialDisplayFailed, "display failed");
        break;
    case Event::InterstitialClicked:
        call(events.interstitialClicked);
        break;
    case Event::InterstitialHidden:
        call(events.interstitialHidden);
        break;
    case Event::RewardedLoaded:
        rewardedReady_ = true;
        call(events.rewardedLoaded);
        break;
    case Event::RewardedLoadFailed:
        rewardedReady_ = false;
        fail(events.rewardedLoadFailed, "no fill");
        break;
    case Event::RewardedDisplayed:
        rewardedReady_ = false;
        call(events.rewardedDisplayed);
        break;
    case Event::RewardedDisplayFailed:
        rewardedReady_ = false;
        fail(events.rewardedDisplayFailed, "display failed");
        break;
    case Event::RewardedClicked:
        call(events.rewardedClicked);
        break;
    case Event::RewardedHidden:
        call(events.rewardedHidden);
        break;
    case Event::RewardedReceivedReward:
        call(events.rewardedReceivedReward);
        break;
    case Event::RewardedRevenuePaid:
        call(events.rewardedRevenuePaid);
        break;
    }
}

} // namespace Marrowbeat
