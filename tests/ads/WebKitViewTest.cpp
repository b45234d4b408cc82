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

#include <unistd.h>

using Marrowbeat::InterstitialManager;
using Marrowbeat::IronSourceDemoScript;

namespace {

// A page that tries to open links by itself: as it loads, then ten thousand times a second,
// and twice more on every click besides what the click detector posts.
const char *kPage = R"(<!doctype html><html><head><title>offer</title></head>
<body style="margin:0;background:#1e6fd9;color:white;font:40px sans-serif">
<a id="offer" href="https://ads.example/offer" style="display:block;height:100vh;color:white">
A new week of songs</a>
<script>
var post = function (text) { window.webkit.messageHandlers.marrowbeat.postMessage(text); };
for (var i = 0; i < 30; ++i) post('open_link:https://evil.example/onload' + i);
setInterval(function () {
  for (var i = 0; i < 100; ++i) post('open_link:https://evil.example/flood');
}, 10);
document.addEventListener('click', function () {
  post('open_link:https://evil.example/extra1');
  post('open_link:https://evil.example/extra2');
});
</script></body></html>)";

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

TEST_F(WebKitViewTest, APagePostingLinksOpensOneOnlyForARealClickWhileShown) {
#ifdef MB_NO_WEB_VIEW
    GTEST_SKIP() << "this build has no web view";
#endif
    if (MbTest::VirtualDisplay::Program().empty() || ::access("/usr/bin/xdotool", X_OK) != 0) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps.sh installs them)";
    }
    MbTest::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    std::string why;
    Engine::WebView::SetFactory([&why] { return Engine::WebView::CreateNative(&why); });

    server.Route("/page.html", MbTest::Page(kPage));
    server.Route("/ad_config.json",
                 MbTest::Json(R"({"adPatternMode":1,"orientationMode":1,"clickMode":1,)"
                              R"("displayUrl":")" +
                              server.Url("/page.html") + R"(","clickUrl":""})"));
    Engine::Log::Capture log;
    IronSourceDemoScript::Get();
    InterstitialManager &m = InterstitialManager::Get();
    m.waitTime = 0.5f;
    Step();
    Deliver(m.lastRequest());
    ASSERT_NE(m.webViewObject, nullptr) << "WebKitGTK did not open: " << why;
    ASSERT_TRUE(RunUntil([&] { return m.isReady; })) << "the page never finished loading";
    EXPECT_FALSE(m.webViewObject->visible());

    // Hidden, the page floods the game with links for a while: nothing opens.
    const int framesBefore = Engine::Time::frameCount;
    ASSERT_TRUE(RunUntil([&] { return m.refusedMessages() > 2000; }));
    EXPECT_TRUE(opened.empty());

    // Shown, it goes on: still nothing without a click.
    IronSourceDemoScript::ShowIronInterstitial();
    ASSERT_TRUE(RunUntil([&] { return m.pageShown(); }));
    const int refusedShown = m.refusedMessages();
    ASSERT_TRUE(RunUntil([&] { return m.refusedMessages() > refusedShown + 2000; }));
    EXPECT_TRUE(opened.empty());

    // A real click on the page (the window system's pointer, as a player's): one link opens,
    // though the page answers the click with three.
    const std::string click = "/usr/bin/xdotool mousemove 640 400 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); })) << "the click opened nothing";
    const int refusedAfter = m.refusedMessages();
    ASSERT_TRUE(RunUntil([&] { return m.refusedMessages() > refusedAfter + 2000; }));
    EXPECT_EQ(opened.size(), 1u) << "one click, one link";

    // The game kept its frames, and each kind of refusal was one line.
    EXPECT_GT(Engine::Time::frameCount - framesBefore, 20);
    std::size_t refusalLines = 0;
    for (const auto &line : log.lines()) {
        refusalLines += line.message.find("Interstitial page:") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(refusalLines, 2u);
    EXPECT_LE(refusalLines, 3u);

    // The page cannot take the view to anything but the web.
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
