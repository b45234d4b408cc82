// Web-page interstitials against a configuration served on 127.0.0.1, in a scripted web view.
#include "ads/AdTestRig.h"

#include "engine/app/Orientation.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

using Engine::ScriptedWebView;
using Marrowbeat::InterstitialManager;
using Marrowbeat::IronSourceDemoScript;

namespace {

// Plays web-page interstitials from the served configuration to the link in the browser. The
// manager fetches the configuration, loads its page hidden in a web view, and on a request from
// the game either skips or freezes time and shows the page until it is closed. Started and Settle
// bring fetch and load to rest, Request plays one whole request, and ShowPage stops with the page
// up. The scripted view acts the page's side: loading, clicks, messages, crashes. Loops that
// rebuild the engine also set finishedLoads back to 0, since Settle compares it with the new
// view's loads.
std::string Config(int pattern, const std::string &displayUrl, int clickMode = 0,
                   const std::string &clickUrl = "", int orientation = 1) {
    // The addresses go in as they are, without escaping, so a quote or backslash in one would
    // break the JSON.
    return "{\"adPatternMode\":" + std::to_string(pattern) +
           ",\"orientationMode\":" + std::to_string(orientation) +
           ",\"clickMode\":" + std::to_string(clickMode) + ",\"displayUrl\":\"" + displayUrl +
           "\",\"clickUrl\":\"" + clickUrl + "\"}";
}

class InterstitialTest : public MbTest::AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        server.Route("/page.html", MbTest::Page("<html><body>bones</body></html>"));
    }

    // Changes only what the next fetch gets; a configuration the manager already has stays in
    // force until then.
    void Serve(const std::string &config) { server.Route("/ad_config.json", MbTest::Json(config)); }

    // The manager after its first frame and the configuration fetch.
    InterstitialManager &Started(float waitTime = 0.5f) {
        IronSourceDemoScript::Get();
        InterstitialManager &m = InterstitialManager::Get();
        // Set before the first frame, so the first page shown already uses this wait.
        m.waitTime = waitTime;
        Step();
        Settle();
        return m;
    }

    // Lets the fetch and the page load (the page's side played at once) come to rest.
    void Settle() {
        InterstitialManager &m = InterstitialManager::Get();
        // Each round plays one thing, a fetch or a page load, and the loop returns when neither is
        // pending. After a start that is fetch, load, return. The fetch goes first because its
        // answer may start the load; the cap of six bounds a manager that never comes to rest.
        for (int i = 0; i < 6; ++i) {
            if (m.fetching()) {
                Deliver(m.lastRequest());
                continue;
            }
            ScriptedWebView *view = View();
            // Loads are counted, not flagged: with one load finished, a second entry in loads()
            // means a new page to finish, while an equal count means there is nothing to do.
            if (view != nullptr && view->loads().size() > finishedLoads) {
                finishedLoads = view->loads().size();
                view->FinishLoading();
                Step();
                continue;
            }
            return;
        }
    }

    // One request from the game: 'S' when a page was shown (then closed by its button once
    // usable), '-' when it was skipped.
    char Request() {
        InterstitialManager &m = InterstitialManager::Get();
        IronSourceDemoScript::ShowIronInterstitial();
        // A page comes 0.2 s after the request, about 12 frames, so after 15 a page that is not
        // showing was skipped.
        Step(15);
        char shown = '-';
        if (m.showing()) {
            shown = 'S';
            // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
            // function that returns char.
            EXPECT_TRUE(StepUntil([&] { return m.closeButton->interactable; }, 600));
            m.closeButton->Press();
            EXPECT_FALSE(m.showing());
        }
        // Closing a page fetches the next configuration, and a skip may fetch too, so both are
        // played out before the next request is made.
        Settle();
        return shown;
    }

    // Asks for a page and steps until it is on the screen.
    void ShowPage() {
        InterstitialManager &m = InterstitialManager::Get();
        IronSourceDemoScript::ShowIronInterstitial();
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(StepUntil([&] { return m.pageShown(); }, 60));
        ASSERT_NE(View(), nullptr);
        ASSERT_TRUE(View()->visible());
    }

    // How many loads of the current view Settle has finished. A stale count after a rebuild would
    // make the new view's first load look finished, and its page would never become ready.
    std::size_t finishedLoads = 0;
};

} // namespace

TEST_F(InterstitialTest, EachPatternModeShowsAndSkipsInItsTurn) {
    struct Case {
        int mode;
        const char *shows; // six requests in a row
    };
    // Mode 2 repeats after two requests, modes 3 and 4 after three, so six requests cover at least
    // two full rounds and catch a turn that does not wrap. The modes in the second row match no
    // pattern and show nothing.
    const Case cases[] = {
        {1, "SSSSSS"}, {2, "S-S-S-"},  {3, "SS-SS-"}, {4, "--S--S"},
        {0, "------"}, {-3, "------"}, {5, "------"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Serve(Config(c.mode, server.Url("/page.html")));
        InterstitialManager &m = Started();
        std::string seen;
        // The configuration is fetched again between requests, so the expected strings also need
        // the turn to survive a fetch of the same mode.
        for (int i = 0; i < 6; ++i) {
            seen += Request();
        }
        EXPECT_EQ(seen, c.shows);
        EXPECT_EQ(m.activePattern, InterstitialManager::PatternFor(c.mode));
        // Next mode: a fresh engine and manager.
        TearDown();
        // Without a rebuild the next mode would meet the old manager with its loaded page and its
        // turn.
        SetUp();
        finishedLoads = 0;
    }
}

TEST_F(InterstitialTest, TheSameModeKeepsItsTurnAcrossScenesAndANewModeStartsOver) {
    engine().RegisterScene(30, "ad-test-a", [](Engine::Scene &) {});
    engine().RegisterScene(31, "ad-test-b", [](Engine::Scene &) {});
    Serve(Config(4, server.Url("/page.html")));
    // Mode 4 skips twice and then shows, so its three turns spread over the first scene and the
    // two loaded below.
    InterstitialManager &m = Started();
    EXPECT_EQ(Request(), '-');
    EXPECT_EQ(m.sequenceIndex, 1);
    Engine::SceneManager::LoadScene(30);
    Step(2);
    ASSERT_EQ(InterstitialManager::Instance, &m) << "the manager lives across scene loads";
    EXPECT_EQ(Request(), '-');
    EXPECT_EQ(m.sequenceIndex, 2) << "the same mode fetched again keeps the turn";
    Engine::SceneManager::LoadScene(31);
    Step(2);
    EXPECT_EQ(Request(), 'S');
    EXPECT_EQ(m.sequenceIndex, 0);

    Serve(Config(3, server.Url("/page.html")));
    EXPECT_EQ(Request(), '-'); // turn 0 of mode 4 asked for the new configuration
    EXPECT_EQ(m.currentPatternMode, 3);
    // The skip by itself would have moved mode 4 on to turn 1, as the first request did; the 0
    // comes from the new mode's arrival.
    EXPECT_EQ(m.sequenceIndex, 0) << "a new mode starts at its first turn";
    // Called directly with the mode already in force, the update must leave even the last turn
    // alone.
    m.sequenceIndex = 2;
    m.UpdatePatternSequence(3);
    EXPECT_EQ(m.sequenceIndex, 2);
}

TEST_F(InterstitialTest, ShowingFreezesTheGameAndClosingRestoresTimeScaleAndOrientation) {
    Serve(Config(1, server.Url("/page.html"), 0, "", 0));
    // The 10 s wait is 600 frames, which makes the bar's fill easy to read from the number of
    // steps.
    InterstitialManager &m = Started(10.0f);
    ASSERT_TRUE(m.isReady);
    ScriptedWebView *view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->loads(), std::vector<std::string>{server.Url("/page.html")});
    EXPECT_FALSE(view->visible()) << "the page is loaded hidden";
    const Engine::ScreenOrientation before = Engine::Orientation::current();

    IronSourceDemoScript::ShowIronInterstitial();
    // Orientation turns at the request itself, while the time scale stays until the page appears.
    EXPECT_EQ(Engine::Orientation::current(), Engine::ScreenOrientation::Portrait);
    EXPECT_EQ(Engine::Time::timeScale, 1.0f) << "the game runs for the first 0.2 s";
    Step(15);
    ASSERT_TRUE(m.showing());
    EXPECT_EQ(Engine::Time::timeScale, 0.0f);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->margins(), (Engine::WebViewMargins{0, 100, 0, 0}));
    EXPECT_TRUE(m.interstitialCanvas->activeSelf());
    EXPECT_FALSE(m.closeButton->interactable);

    // The wait runs on unscaled time: half of it fills half of the bar.
    Step(300);
    // The page came up within the 15 steps above, a few frames before these 300, so the fill is
    // slightly over half: 303 of 600 would be 0.505. The tolerance of 0.02 allows 12 frames.
    EXPECT_NEAR(m.progressBar->fillAmount, 0.5f, 0.02f);
    m.closeButton->Press();
    EXPECT_TRUE(m.showing()) << "the close button is not usable yet";
    // With the 300 before, these make 601 frames, one past the whole wait.
    Step(301);
    EXPECT_FLOAT_EQ(m.progressBar->fillAmount, 1.0f);
    EXPECT_TRUE(m.closeButton->interactable);
    m.closeButton->Press();
    EXPECT_FALSE(m.showing());
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    // Compared with the value read before the request, since the page's own orientation must not
    // outlast it.
    EXPECT_EQ(Engine::Orientation::current(), before);
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(m.interstitialCanvas->activeSelf());
    EXPECT_TRUE(m.fetching()) << "closing fetches the next configuration";
}

TEST_F(InterstitialTest, TheTimeScaleComesBackWhenThePageCrashesIsClosedOutsideOrTheManagerDies) {
    enum class End { Crash, WindowManager, Destroyed };
    // Three ways for a page to end without its close button; each must give the time scale back,
    // or the game would stay frozen.
    for (End end : {End::Crash, End::WindowManager, End::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        Serve(Config(1, server.Url("/page.html")));
        InterstitialManager &m = Started(10.0f);
        // Differs from the default of 1, so putting back a plain 1 instead of the saved value
        // would fail.
        Engine::Time::timeScale = 0.75f; // a player's own time scale
        IronSourceDemoScript::ShowIronInterstitial();
        // Twenty frames at a scale of 0.75 are still 0.25 s of game time, past the 0.2 s delay on
        // either clock; 15 would be only 0.19 s.
        Step(20);
        ASSERT_TRUE(m.showing());
        ASSERT_EQ(Engine::Time::timeScale, 0.0f);
        if (end == End::Crash) {
            View()->Crash();
        } else if (end == End::WindowManager) {
            View()->CloseFromOutside();
        } else {
            Engine::Destroy(m.gameObject());
        }
        Step();
        EXPECT_EQ(Engine::Time::timeScale, 0.75f);
        // After the destroy m refers to a dead object and must not be read, so that case looks at
        // Instance instead.
        if (end != End::Destroyed) {
            EXPECT_FALSE(m.showing());
            EXPECT_FALSE(m.isReady) << "the page is gone";
            EXPECT_FALSE(m.interstitialCanvas->activeSelf());
        } else {
            EXPECT_EQ(InterstitialManager::Instance, nullptr);
        }
        TearDown();
        SetUp();
        finishedLoads = 0;
    }
}

TEST_F(InterstitialTest, ClickMessagesOpenOnlyWebLinksInTheBrowser) {
    struct Case {
        const char *message;
        const char *opens; // empty: nothing
    };
    // The first row opens the configuration's clickUrl, the second the address in the message
    // itself. A link starting with '#' is refused even when a full web address follows it, and
    // "http:" fails with its 5 characters.
    const Case cases[] = {
        {"screen_clicked", "https://click.example/offer"},
        {"open_link:https://example.org/a", "https://example.org/a"},
        {"open_link:#x", ""},
        {"open_link:#https://example.org/", ""},
        {"open_link:", ""},
        {"open_link:http:", ""}, // shorter than 6
        {"open_link:javascript:alert(1)", ""},
        {"open_link:file:///etc/passwd", ""},
        {"open_link:/relative/page", ""},
        {"open_link:http://exa mple.org/", ""},
        {"something else", ""},
        {"", ""},
    };
    Serve(Config(1, server.Url("/page.html"), 0, "https://click.example/offer"));
    InterstitialManager &m = Started();
    ShowPage();
    ScriptedWebView *view = View();
    for (const Case &c : cases) {
        opened.clear();
        // Each message gets its own click. Without one it would be refused for that reason, and
        // the rows that expect nothing would pass whatever their address.
        view->Click();
        view->PostMessage(c.message);
        Step();
        if (c.opens[0] == '\0') {
            EXPECT_TRUE(opened.empty()) << c.message;
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << c.message;
        }
    }
    (void)m;
}

TEST_F(InterstitialTest, AClickUrlThatIsNotAWebAddressIsRefusedWithALogLine) {
    Serve(Config(1, server.Url("/page.html"), 0, "javascript:alert(document.cookie)"));
    Started();
    ShowPage();
    // Starts once the page is up, so lines from loading it cannot satisfy the check.
    Engine::Log::Capture log;
    View()->Click();
    View()->PostMessage("screen_clicked");
    Step();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "OpenURL refused"));
}

TEST_F(InterstitialTest, TheClickDetectorFollowsTheClickMode) {
    struct Case {
        int clickMode;
        const char *contains; // empty: nothing injected
    };
    // Mode 0 reports a bare click and leaves the address to the configuration, mode 1 sends the
    // address of the link, and other values inject nothing.
    const Case cases[] = {{0, "'screen_clicked'"}, {1, "'open_link:'+h"}, {2, ""}, {-1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clickMode);
        Serve(Config(1, server.Url("/page.html"), c.clickMode));
        Started();
        ScriptedWebView *view = View();
        ASSERT_NE(view, nullptr);
        if (c.contains[0] == '\0') {
            EXPECT_TRUE(view->scripts().empty());
        } else {
            ASSERT_EQ(view->scripts().size(), 1u);
            EXPECT_NE(view->scripts()[0].find(c.contains), std::string::npos);
            EXPECT_NE(view->scripts()[0].find(Engine::WebView::kPostMessage), std::string::npos);
            // The true is the last argument of addEventListener: a capturing listener runs before
            // the handlers on the clicked element, so the page cannot stop the click from reaching
            // it.
            EXPECT_NE(view->scripts()[0].find(",true)"), std::string::npos) << "capture phase";
        }
        TearDown();
        SetUp();
        finishedLoads = 0;
    }
}

TEST_F(InterstitialTest, APageAddressThatIsNotAWebAddressIsNeverLoaded) {
    // The last one has a web scheme but no host, and "/page.html" is not completed with the
    // server's address.
    for (const char *page :
         {"file:///etc/passwd", "javascript:alert(1)", "/page.html", "about:blank", "http://"}) {
        SCOPED_TRACE(page);
        Serve(Config(1, page));
        Engine::Log::Capture log;
        InterstitialManager &m = Started();
        ScriptedWebView *view = View();
        ASSERT_NE(view, nullptr) << "the view is made, the page refused";
        EXPECT_TRUE(view->loads().empty());
        EXPECT_FALSE(m.isReady);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Web view refused"));
        // Mode 1 shows on every turn, so the skip can only come from the page that was not loaded.
        EXPECT_EQ(Request(), '-');
        TearDown();
        SetUp();
        finishedLoads = 0;
    }
}

TEST_F(InterstitialTest, WithoutAServerEveryRequestFailsQuietlyAndNothingShows) {
    // Replaces the address SetUp stored, and must come before Started, which makes the first
    // fetch.
    Engine::SettingsStore::SetString(Marrowbeat::AdSettings::kServerKey,
                                     "http://127.0.0.1:" +
                                         std::to_string(MbTest::ClosedLocalPort()));
    Engine::Log::Capture log;
    InterstitialManager &m = Started();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Request(), '-');
    }
    EXPECT_FALSE(m.fetching()) << "every fetch has ended";
    EXPECT_EQ(View(), nullptr) << "no web view is made without a page";
    // One failed fetch at the start and one for each of the three requests make the 4.
    EXPECT_GE(log.Count(Engine::LogLevel::Warning), 4u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
}

TEST_F(InterstitialTest, BrokenHugeOrEmptyConfigurationsLeaveTheManagerNotReady) {
    // Well-formed JSON of 1,048,593 bytes, 17 more than 1 MiB, so it is turned down for its size
    // and not its syntax.
    const std::string huge = "{\"displayUrl\":\"" + std::string(1024 * 1024, 'a') + "\"}";
    for (const std::string &body :
         {std::string("not json"), std::string("[1,2]"), huge, std::string("{}")}) {
        Serve(body);
        InterstitialManager &m = Started();
        EXPECT_FALSE(m.isReady);
        // A configuration with a bad page address still gets a view; none here means the body was
        // dropped before that point.
        EXPECT_EQ(View(), nullptr);
        EXPECT_EQ(Request(), '-');
        TearDown();
        SetUp();
        finishedLoads = 0;
    }
}

TEST_F(InterstitialTest, WithAdsOffNothingIsShown) {
    Serve(Config(1, server.Url("/page.html")));
    InterstitialManager &m = Started();
    ASSERT_TRUE(m.isReady);
    // Only the setting changes and AdsSwitched is not called, so the loaded view still exists and
    // can be asked below how often it was shown.
    Marrowbeat::AdSettings::SetEnabled(false);
    IronSourceDemoScript::ShowIronInterstitial();
    Step(30);
    EXPECT_FALSE(m.showing());
    EXPECT_EQ(View()->timesShown(), 0);
    EXPECT_EQ(m.sequenceIndex, 0) << "no turn is used up";
}

TEST_F(InterstitialTest, ASecondRequestWhileAPageShowsIsIgnored) {
    // Mode 3 shows on its first two turns, so a second request that got through would not be
    // hidden by a skip.
    Serve(Config(3, server.Url("/page.html")));
    InterstitialManager &m = Started(10.0f);
    IronSourceDemoScript::ShowIronInterstitial();
    Step(15);
    ASSERT_TRUE(m.showing());
    IronSourceDemoScript::ShowIronInterstitial();
    Step(15);
    // A page's turn is not counted while the page is still up, so the first request has not moved
    // the index either.
    EXPECT_EQ(m.sequenceIndex, 0);
    EXPECT_EQ(View()->timesShown(), 1);
}

TEST_F(InterstitialTest, APageOpensALinkOnlyAfterARealClickOnItWhileShownAndOneClickOpensOne) {
    Serve(Config(1, server.Url("/page.html"), 1));
    Engine::Log::Capture log;
    InterstitialManager &m = Started(0.5f);
    ScriptedWebView *view = View();
    ASSERT_NE(view, nullptr);
    const std::string link = "open_link:https://ads.example/offer";

    // Preloaded and hidden, the page posts links as it loads: nothing opens, one line says so.
    for (int i = 0; i < 50; ++i) {
        view->PostMessage(link);
    }
    view->Click(); // nobody can click a hidden page
    view->PostMessage(link);
    Step();
    EXPECT_TRUE(opened.empty());
    // All 51 messages were refused for the same reason, that the page is hidden.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u) << "one line, not one per message";

    // Shown: still nothing without a click.
    ShowPage();
    for (int i = 0; i < 50; ++i) {
        view->PostMessage(link);
    }
    Step();
    EXPECT_TRUE(opened.empty());
    // The second line is for a new kind of refusal: the page is visible now, but nobody has
    // clicked.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2u);

    // One click, and the page answering it with three links: the first opens.
    view->Click();
    // The first link uses up the click, so the other two are refused like links without one.
    view->PostMessage(link + "/1");
    view->PostMessage(link + "/2");
    view->PostMessage(link + "/3");
    Step();
    EXPECT_EQ(opened, std::vector<std::string>{"https://ads.example/offer/1"});

    // Clicks do not add up: two, then three links, open one.
    opened.clear();
    view->Click();
    view->Click();
    // The frame in between shows that a click stays good until a message answers it, even when
    // that comes later.
    Step();
    view->PostMessage(link + "/4");
    view->PostMessage(link + "/5");
    view->PostMessage(link + "/6");
    Step();
    EXPECT_EQ(opened, std::vector<std::string>{"https://ads.example/offer/4"});

    // A click the page has not answered dies with the page's close: hidden again, it opens
    // nothing.
    opened.clear();
    // Left unanswered on purpose; the wait for the close button must not turn it into an opened
    // link.
    view->Click();
    Step();
    ASSERT_TRUE(StepUntil([&] { return m.closeButton->interactable; }, 120));
    // (Read before the close: the next page, fetched after it, is counted afresh.)
    EXPECT_GE(m.refusedMessages(), 100);
    m.closeButton->Press();
    view->PostMessage(link);
    Step();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2u) << "a line per kind of refusal and page";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "page messages refused"));
}

TEST_F(InterstitialTest, TenThousandMessagesAFrameOpenNothingAndLogOneLine) {
    Serve(Config(1, server.Url("/page.html"), 0, "https://click.example/offer"));
    InterstitialManager &m = Started(0.5f);
    ShowPage();
    Engine::Log::Capture log;
    for (int frame = 0; frame < 10; ++frame) {
        for (int i = 0; i < 1000; ++i) {
            // Alternates the two kinds of message, so both the configured address and a link of
            // the page's own are tried without a click.
            View()->PostMessage(i % 2 == 0 ? "screen_clicked" : "open_link:https://x.example/");
        }
        Step();
    }
    EXPECT_TRUE(opened.empty());
    // Ten frames of 1000 messages: each one is counted, though only the first is logged as a
    // warning.
    EXPECT_EQ(m.refusedMessages(), 10000);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(m.showing()) << "the game goes on";
}

TEST_F(InterstitialTest, WithAdsOffNothingIsFetchedNoViewIsMadeAndNothingOpens) {
    Serve(Config(1, server.Url("/page.html"), 0, "https://click.example/offer"));
    // Must come before Started, since the first frame already fetches when ads are on.
    Marrowbeat::AdSettings::SetEnabled(false);
    InterstitialManager &m = Started();
    for (int i = 0; i < 3; ++i) {
        IronSourceDemoScript::ShowIronInterstitial();
        Step(30);
    }
    // Together with the 90 frames above this is 11.5 s, so a fetch or SDK start that is merely
    // delayed would show up too.
    Step(600);
    EXPECT_TRUE(server.requests().empty()) << "nothing asked of the server";
    EXPECT_EQ(View(), nullptr) << "no web view made";
    EXPECT_FALSE(m.showing());
    ASSERT_NE(sdk, nullptr);
    EXPECT_FALSE(sdk->initialised()) << "the mediation SDK is not even started";

    // On: the configuration comes and the page loads; off again: the page is taken down.
    Marrowbeat::AdSettings::SetEnabled(true);
    // The setting is stored first and the manager told afterwards; Settle then plays the fetch and
    // page load this sets off.
    m.AdsSwitched(true);
    Settle();
    ASSERT_TRUE(m.isReady);
    ASSERT_NE(View(), nullptr);
    Marrowbeat::AdSettings::SetEnabled(false);
    m.AdsSwitched(false);
    // Checked without a step in between: the view is gone when the call returns.
    EXPECT_EQ(View(), nullptr);
    EXPECT_FALSE(m.isReady);
}

TEST_F(InterstitialTest, NoKeyReachesTheGameWhileAPageShowsAndEscapeClosesOnceCloseWorks) {
    Serve(Config(1, server.Url("/page.html")));
    InterstitialManager &m = Started(1.0f);
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    // A key held before the page comes still comes up for the game.
    Input::QueueKey(Key::D, true);
    Step();
    ASSERT_TRUE(Input::GetKey(Key::D));
    ShowPage();

    struct Press {
        int code;
    };
    // Five keys at two frames each are 10 frames, well inside the 1 s wait (60 frames), so Escape
    // arrives while Close does not work yet.
    for (Press p : {Press{Key::Return}, Press{Key::Escape}, Press{Key::Space}, Press{Key::A},
                    Press{Key::DownArrow}}) {
        Input::QueueKey(p.code, true);
        Step();
        EXPECT_FALSE(Input::GetKeyDown(p.code)) << p.code;
        EXPECT_FALSE(Input::anyKeyDown()) << p.code;
        Input::QueueKey(p.code, false);
        Step();
    }
    Input::QueueText("w");
    // The release is let through although presses are not; otherwise D would stay held for the
    // game after the page closes.
    Input::QueueKey(Key::D, false);
    Step();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_TRUE(Input::GetKeyUp(Key::D));
    EXPECT_TRUE(m.showing()) << "Escape does nothing before Close works";

    ASSERT_TRUE(StepUntil([&] { return m.closeButton->interactable; }, 120));
    // Escape in the page itself closes it (the page has the keyboard then).
    View()->PressKey(Key::Escape);
    // Room for the page's key to reach the manager and for the close to follow.
    Step(2);
    EXPECT_FALSE(m.showing());
    EXPECT_EQ(Engine::Time::timeScale, 1.0f);
    // The keyboard is the game's again.
    Input::QueueKey(Key::Return, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    Input::QueueKey(Key::Return, false);
    Step();

    // Escape in the game window closes the next one.
    Settle();
    // Closing the first page fetched a new configuration, so the page had to load again before it
    // could be shown.
    ShowPage();
    ASSERT_TRUE(StepUntil([&] { return m.closeButton->interactable; }, 120));
    // This time the key comes through the game's own input, where the manager still sees it
    // although the game does not.
    Input::QueueKey(Key::Escape, true);
    Step(2);
    EXPECT_FALSE(m.showing());
    Input::QueueKey(Key::Escape, false);
    Step();
}

TEST_F(InterstitialTest, ThePageIsPlacedUnderTheBandInGameScreenPixels) {
    Serve(Config(1, server.Url("/page.html")));
    Started();
    ShowPage();
    // The same margins as with orientation mode 0 in the freeze test; here the configuration has
    // mode 1, so the 100 pixels kept free above the page do not depend on it.
    EXPECT_EQ(View()->margins(), (Engine::WebViewMargins{0, 100, 0, 0}));
}
