// The real WebKitGTK view on a virtual X display: a page from the local server, its click
// caught by the injected detector and brought back to the game as a message.
#include "ads/AdTestRig.h"
#include "common/VirtualDisplay.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using Marrowbeat::InterstitialManager;
using Marrowbeat::IronSourceDemoScript;

namespace {

const char *kPage = R"(<!doctype html><html><head><title>offer</title></head>
<body style="margin:0;background:#1e6fd9;color:white;font:40px sans-serif">
<p>A new week of songs</p><button id="go" style="font-size:40px">Play it</button>
<a id="inner" href="/page.html#top">top</a></body></html>)";

class WebKitViewTest : public MbTest::AdTest {
protected:
    // Frames, with real time passing for WebKit's own processes, until done or 60 s.
    bool RunUntil(const std::function<bool()> &done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline || !Step()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

} // namespace

TEST_F(WebKitViewTest, ThePageLoadsShowsAndItsClickComesBackAsAMessage) {
#ifdef MB_NO_WEB_VIEW
    GTEST_SKIP() << "this build has no web view";
#endif
    if (MbTest::VirtualDisplay::Program().empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    }
    MbTest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    std::string why;
    Engine::WebView::SetFactory([&why] { return Engine::WebView::CreateNative(&why); });

    server.Route("/page.html", MbTest::Page(kPage));
    server.Route("/ad_config.json",
                 MbTest::Json(R"({"adPatternMode":1,"orientationMode":1,"clickMode":0,)"
                              R"("displayUrl":")" +
                              server.Url("/page.html") +
                              R"(","clickUrl":"https://click.example/offer"})"));
    Engine::Log::Capture log;
    IronSourceDemoScript::Get();
    InterstitialManager &m = InterstitialManager::Get();
    m.waitTime = 0.2f;
    Step();
    Deliver(m.lastRequest());
    ASSERT_NE(m.webViewObject, nullptr) << "WebKitGTK did not open: " << why;
    ASSERT_TRUE(RunUntil([&] { return m.isReady; })) << "the page never finished loading";
    EXPECT_FALSE(m.webViewObject->visible());

    // Shown over the game, then a click on the page's button.
    IronSourceDemoScript::ShowIronInterstitial();
    Step(15);
    ASSERT_TRUE(m.showing());
    EXPECT_TRUE(m.webViewObject->visible());
    m.webViewObject->EvaluateJS("document.getElementById('go').click();");
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); })) << "no click message came back";
    EXPECT_EQ(opened, std::vector<std::string>{"https://click.example/offer"});

    // The page cannot take the view to a local file.
    m.webViewObject->EvaluateJS("window.location.href = 'data:text/html,hello';");
    EXPECT_TRUE(
        RunUntil([&] { return log.Contains(Engine::LogLevel::Warning, "Web view refused"); }));

    ASSERT_TRUE(RunUntil([&] { return m.closeButton->interactable; }));
    m.closeButton->Press();
    EXPECT_FALSE(m.showing());
    EXPECT_FALSE(m.webViewObject->visible());
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    m.webViewObject.reset();
}
