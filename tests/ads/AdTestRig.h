// The ads against a real HTTP server on 127.0.0.1: scripted SDK and web view, recorded
// browser, the headless engine on its manual clock.
#pragma once

#include "common/EngineFixture.h"
#include "common/LocalHttpServer.h"

#include "ads/AdSdk.h"
#include "ads/AdSettings.h"
#include "ads/InterstitialManager.h"
#include "ads/IronSourceDemoScript.h"
#include "ads/ScriptedAdSdk.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/store/SettingsStore.h"
#include "engine/web/ScriptedWebView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MbTest {

inline HttpReply Page(std::string html) {
    return HttpReply{200, "OK", std::move(html), "Content-Type: text/html\r\n", false};
}

inline HttpReply Json(std::string json) {
    return HttpReply{200, "OK", std::move(json), "Content-Type: application/json\r\n", false};
}

class AdTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Marrowbeat::IronSourceDemoScript::cc = 0;
        Engine::SettingsStore::SetString(Marrowbeat::AdSettings::kServerKey, server.Url(""));
        Engine::SettingsStore::SetString(Marrowbeat::AdSettings::kModHostKey, server.Url("/mods"));
        Engine::Network::SetBrowserLauncher([this](const std::string &url) {
            opened.push_back(url);
            return true;
        });
        Engine::Network::SetReachabilitySource([this] { return reachability; });
        Engine::WebView::SetFactory([] { return std::make_unique<Engine::ScriptedWebView>(); });
        Marrowbeat::AdSdk::SetFactory([this] {
            auto made = std::make_unique<Marrowbeat::ScriptedAdSdk>();
            sdk = made.get();
            return made;
        });
    }

    void TearDown() override {
        Engine::WebRequest::Shutdown();
        EngineFixture::TearDown();
        Engine::WebView::SetFactory({});
        Marrowbeat::AdSdk::SetFactory({});
        Engine::Network::SetBrowserLauncher({});
        Engine::Network::SetReachabilitySource({});
    }

    // Steps frames until the predicate holds; false if it did not within maxFrames.
    bool StepUntil(const std::function<bool()> &done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            if (!Step()) {
                return false;
            }
        }
        return done();
    }

    // Lets the worker finish the request, then runs the frame that delivers it.
    void Deliver(const Engine::WebRequest &request) {
        if (request && !request.isDone()) {
            request.WaitForWorker();
            Step();
        }
    }

    // The web view the game made last, or nullptr.
    static Engine::ScriptedWebView *View() {
        const auto &views = Engine::ScriptedWebView::all();
        return views.empty() ? nullptr : views.back();
    }

    LocalHttpServer server;
    std::vector<std::string> opened;
    Engine::NetworkReachability reachability =
        Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    Marrowbeat::ScriptedAdSdk *sdk = nullptr;
};

} // namespace MbTest
