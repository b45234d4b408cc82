#include "ads/AdSdk.h"

#include "engine/log/Log.h"

namespace Marrowbeat {

namespace {
AdSdk::Factory &TheFactory() {
    static AdSdk::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<AdSdk> AdSdk::Create() {
    if (const Factory &factory = TheFactory()) {
        return factory();
    }
    return std::make_unique<DesktopAdSdk>();
}

void AdSdk::SetFactory(Factory factory) {
    TheFactory() = std::move(factory);
}

void DesktopAdSdk::Init() {
    due_.push_back([this] {
        if (events.initialized) {
            events.initialized();
        }
    });
}

void DesktopAdSdk::FailNext(Failure failure, const char *why) {
    // The handler is looked up at delivery, not now; why is kept as a bare pointer, which suits
    // the string literals passed here.
    due_.push_back([this, failure, why] {
        if (events.*failure) {
            (events.*failure)(why);
        }
    });
}

void DesktopAdSdk::LoadInterstitial(const std::string &) {
    FailNext(&AdSdkEvents::interstitialLoadFailed, "no fill");
}

void DesktopAdSdk::ShowInterstitial(const std::string &) {
    FailNext(&AdSdkEvents::interstitialDisplayFailed, "no ad loaded");
}

void DesktopAdSdk::LoadRewarded(const std::string &) {
    FailNext(&AdSdkEvents::rewardedLoadFailed, "no fill");
}

void DesktopAdSdk::ShowRewarded(const std::string &) {
    FailNext(&AdSdkEvents::rewardedDisplayFailed, "no ad loaded");
}

void DesktopAdSdk::Poll() {
    std::vector<std::function<void()>> now;
    // Swapping first leaves due_ empty, so a handler that requests another ad queues it for the
    // next Poll without disturbing this loop.
    now.swap(due_);
    for (auto &event : now) {
        event();
    }
}

} // namespace Marrowbeat
