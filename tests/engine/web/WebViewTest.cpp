// The engine's web view: only web addresses load, events come at the start of a frame, and
// no view is made where none can show.
#include "common/EngineFixture.h"

#include "engine/log/Log.h"
#include "engine/web/ScriptedWebView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using Engine::ScriptedWebView;
using Engine::WebView;

namespace {

// Views are driven through ScriptedWebView, whose calls play the page's part, and Step moves to
// the next frame, where their events are delivered.
class WebViewTest : public MbTest::EngineFixture {
protected:
    void TearDown() override {
        // The factory is static and would outlive the test that set it, so an empty one is put
        // back after each test.
        WebView::SetFactory({});
        EngineFixture::TearDown();
    }
};

} // namespace

TEST_F(WebViewTest, OnlyAbsoluteWebAddressesLoad) {
    struct Case {
        const char *url;
        bool loads;
    };
    const Case cases[] = {
        {"https://ads.example/page.html", true},
        {"http://127.0.0.1:8080/a?b=c", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"/relative/page.html", false},
        {"page.html", false},
        {"http://", false},
        {"https://exa mple.org/", false},
        {"", false},
    };
    // One view serves all the cases, so the checks after the loop also show that a refused address
    // leaves earlier loads alone.
    ScriptedWebView view;
    for (const Case &c : cases) {
        // A new capture for each address keeps an earlier refusal's warning from counting for this
        // one.
        Engine::Log::Capture log;
        EXPECT_EQ(view.LoadURL(c.url), c.loads) << c.url;
        // The warning must appear exactly when the load is refused, so an accepted address that
        // logs it fails too.
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "Web view refused"), !c.loads) << c.url;
    }
    EXPECT_EQ(view.loads(), (std::vector<std::string>{"https://ads.example/page.html",
                                                      "http://127.0.0.1:8080/a?b=c"}));
    // Eight refusals follow the second accepted address, and the view still holds that address.
    EXPECT_EQ(view.url(), "http://127.0.0.1:8080/a?b=c");
}

TEST_F(WebViewTest, ThePagesEventsArriveAtTheStartOfTheNextFrame) {
    ScriptedWebView view;
    std::vector<std::string> seen;
    view.onLoaded = [&](const std::string &url) { seen.push_back("loaded " + url); };
    view.onMessage = [&](const std::string &m) { seen.push_back("message " + m); };
    view.onGone = [&](const std::string &why) { seen.push_back("gone " + why); };
    ASSERT_TRUE(view.LoadURL("https://ads.example/"));
    view.SetVisibility(true);
    // This call and the two after it act as the page: it finishes loading, sends a message and
    // dies. Their events wait in that order, and a single Step delivers all three.
    view.FinishLoading();
    view.PostMessage("screen_clicked");
    view.Crash();
    EXPECT_TRUE(seen.empty()) << "nothing is delivered inside a call on the view";
    ASSERT_TRUE(Step());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"loaded https://ads.example/", "message screen_clicked",
                                        "gone the page's process ended"}));
    EXPECT_FALSE(view.visible()) << "a page that is gone shows nothing";
}

TEST_F(WebViewTest, ACallbackMayDestroyTheView) {
    auto view = std::make_unique<ScriptedWebView>();
    int messages = 0;
    view->onMessage = [&](const std::string &) {
        ++messages;
        // The reset comes last because it can destroy the function object now running, along with
        // the captures this body uses.
        view.reset();
    };
    view->PostMessage("one");
    // This message is already waiting when the first one destroys the view. It must be dropped, so
    // the count stays at 1.
    view->PostMessage("two");
    ASSERT_TRUE(Step());
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(ScriptedWebView::all().empty());
    // A further frame shows that nothing still tries to deliver to the destroyed view.
    ASSERT_TRUE(Step());
}

TEST_F(WebViewTest, AHeadlessRunGetsNoViewUnlessAFactoryIsSet) {
    // Asked before the factory is set, since afterwards Create returns the factory's view.
    EXPECT_EQ(WebView::Create(), nullptr);
    WebView::SetFactory([] { return std::make_unique<ScriptedWebView>(); });
    EXPECT_NE(WebView::Create(), nullptr);
}

// Both display variables are cleared so that the result does not depend on the desktop the tests
// run on.
TEST_F(WebViewTest, WithoutADisplayTheNativeViewIsNotMadeAndSaysWhy) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_EQ(WebView::CreateNative(&why), nullptr);
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
}

TEST(WebViewPlacementTest, MarginsAreGamePixelsScaledAndLetterboxedWithThePicture) {
    using Engine::PlaceOnPicture;
    using Engine::WebViewMargins;
    using Engine::WebViewRect;
    // The game's 1280 x 720 picture in windows of several sizes, at (10, 20) on the desktop.
    struct Case {
        int windowWidth;
        int windowHeight;
        WebViewRect picture; // as the renderer letterboxes it
        WebViewRect page;    // the view under a 100-pixel band
    };
    // In the 1000-wide window the scale is 1000 / 1280 = 0.78125. The picture is 562.5 high,
    // rounded to 563, and the 100-pixel band becomes 78, so the page starts at 99 + 78 = 177 and
    // keeps 563 - 78 = 485.
    const Case cases[] = {
        {1280, 720, {10, 20, 1280, 720}, {10, 120, 1280, 620}},
        // Bars above and below: the band starts 152 px down.
        {1280, 1024, {10, 172, 1280, 720}, {10, 272, 1280, 620}},
        // Smaller: scaled by 0.78125.
        {1000, 720, {10, 99, 1000, 563}, {10, 177, 1000, 485}},
        // Larger: scaled by 1.25.
        {1600, 900, {10, 20, 1600, 900}, {10, 145, 1600, 775}},
        // Bars left and right.
        {1600, 720, {170, 20, 1280, 720}, {170, 120, 1280, 620}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        // Margins run left, top, right, bottom, in game pixels. In the last check below the scale
        // is 2, so 10, 20, 30 and 40 take 20, 40, 60 and 80 off the edges, leaving 2480 x 1320 at
        // (20, 40).
        WebViewRect page = PlaceOnPicture(c.picture, 1280, 720, WebViewMargins{0, 100, 0, 0});
        EXPECT_EQ(page, c.page) << page.x << "," << page.y << " " << page.width << "x"
                                << page.height;
    }
    // Margins on every side shrink it from each edge, scaled.
    EXPECT_EQ(PlaceOnPicture({0, 0, 2560, 1440}, 1280, 720, WebViewMargins{10, 20, 30, 40}),
              (WebViewRect{20, 40, 2560 - 20 - 60, 1440 - 40 - 80}));
}
