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

// Drives a scripted web view in place of a real browser: the tests call it as the page would, by
// finishing a load, posting messages or crashing. Those calls only queue events, and the next Step
// delivers them to the callbacks. The view factory is shared by the whole class and not held by
// one view, so it is cleared after each test and cannot reach the next one.
class WebViewTest : public MbTest::EngineFixture {
protected:
    void TearDown() override {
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
    ScriptedWebView view;
    for (const Case &c : cases) {
        // A new capture per address ties each warning to the case that caused it.
        Engine::Log::Capture log;
        EXPECT_EQ(view.LoadURL(c.url), c.loads) << c.url;
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "Web view refused"), !c.loads) << c.url;
    }
    // Only the two accepted addresses are recorded, in the order they were asked for.
    EXPECT_EQ(view.loads(), (std::vector<std::string>{"https://ads.example/page.html",
                                                      "http://127.0.0.1:8080/a?b=c"}));
    // The refused addresses that followed leave the current one as it was.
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
    view.FinishLoading();
    view.PostMessage("screen_clicked");
    view.Crash();
    EXPECT_TRUE(seen.empty()) << "nothing is delivered inside a call on the view";
    ASSERT_TRUE(Step());
    // One frame delivers all three events in the order they were queued, so the crash does not
    // drop the earlier ones.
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
        // Destroys the view while it is delivering an event, along with the callback stored in it.
        // The count is raised first, so nothing captured is used after this.
        view.reset();
    };
    view->PostMessage("one");
    view->PostMessage("two");
    ASSERT_TRUE(Step());
    // The second message was already queued, but it must be dropped together with its view.
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(ScriptedWebView::all().empty());
    // One more frame shows that the engine keeps no hold on the destroyed view.
    ASSERT_TRUE(Step());
}

TEST_F(WebViewTest, AHeadlessRunGetsNoViewUnlessAFactoryIsSet) {
    // Null is the normal answer in a headless run, so callers have to check for it.
    EXPECT_EQ(WebView::Create(), nullptr);
    WebView::SetFactory([] { return std::make_unique<ScriptedWebView>(); });
    EXPECT_NE(WebView::Create(), nullptr);
}

TEST_F(WebViewTest, WithoutADisplayTheNativeViewIsNotMadeAndSaysWhy) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_EQ(WebView::CreateNative(&why), nullptr);
    // The reason is handed back through the pointer, so a caller can report why it got no view.
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
}
