/*
 * Runs full-screen web page ads over a frozen game. A fetch reads the configuration, and if the
 * current turn of the show/skip pattern says show, the page is loaded hidden and marks itself
 * ready. ShowInterstitial then takes the keyboard, sets the orientation and starts a routine that
 * freezes time, reveals the page and runs the countdown that unlocks Close. Closing undoes all of
 * this, advances the turn and fetches again, so the next page is prepared ahead of its request.
 * Web view callbacks feed back through handles, and the showing_ flag tells the running routines
 * when to stop.
 */
#include "ads/InterstitialManager.h"

#include "ads/AdSettings.h"
#include "engine/frame/Screen.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/web/WebView.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace {

using W = MenuWidgets;

// The band above the page: where the progress bar and the close button sit.
constexpr int kTopMargin = 100;

} // namespace

// Set in Awake and cleared in OnDestroy by the manager that owns it, so a duplicate being
// destroyed does not clear the live one.
InterstitialManager *InterstitialManager::Instance = nullptr;

InterstitialManager &InterstitialManager::Get() {
    if (Instance == nullptr) {
        Engine::GameObject &go = Engine::CreateObject("InterstitialManager");
        auto &manager = go.AddComponent<InterstitialManager>();
        // Awake normally claims Instance itself; this covers the case where it has not done so by
        // the time AddComponent returns.
        if (Instance == nullptr) {
            Instance = &manager;
        }
    }
    return *Instance;
}

// One entry per turn, repeated in a cycle: mode 3 shows twice and skips once, mode 4 skips twice
// and then shows. An unknown mode gives a pattern that never shows.
std::vector<bool> InterstitialManager::PatternFor(int mode) {
    switch (mode) {
    case 1:
        return {true};
    case 2:
        return {true, false};
    case 3:
        return {true, true, false};
    case 4:
        return {false, false, true};
    default:
        return {false};
    }
}

// Mode 0 turns a click anywhere into one fixed message and swallows the click; mode 1 reacts only
// to http links without a '#', reports their address and leaves other clicks to the page. The
// window flag keeps a second injection from adding a second listener, isTrusted ignores clicks
// made by script, and the final true catches the click before handlers on the elements inside the
// document.
std::string InterstitialManager::ClickDetectorScript(int clickMode) {
    const std::string post = Engine::WebView::kPostMessage;
    if (clickMode == 0) {
        return "(function(){if(window.__marrowbeatClicks)return;window.__marrowbeatClicks=true;"
               "document.addEventListener('click',function(e){if(!e.isTrusted)return;"
               "e.preventDefault();e.stopPropagation();" +
               post + "('screen_clicked');},true);})();";
    }
    if (clickMode == 1) {
        return "(function(){if(window.__marrowbeatClicks)return;window.__marrowbeatClicks=true;"
               "document.addEventListener('click',function(e){if(!e.isTrusted)return;"
               "var a=e.target&&e.target.closest?e.target.closest('a'):null;"
               "if(!a)return;var h=a.href;"
               "if(h&&h.indexOf('http')===0&&h.indexOf('javascript:')<0&&h.indexOf('#')<0){"
               "e.preventDefault();" +
               post + "('open_link:'+h);}},true);})();";
    }
    return {};
}

void InterstitialManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        // Start checks this flag, so a surplus manager that still reaches Start neither hides a
        // canvas nor starts a fetch.
        duplicate_ = true;
        Engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    Engine::SceneManager::DontDestroyOnLoad(gameObject());
    if (jsonApiUrl.empty()) {
        jsonApiUrl = AdSettings::ConfigUrl();
    }
    if (!interstitialCanvas) {
        BuildCanvas();
    }
    // A canvas assigned from outside is moved under the manager, so that it also outlives scene
    // loads; one made by BuildCanvas is already there.
    if (auto *canvas = interstitialCanvas.get()) {
        canvas->transform().SetParent(&transform());
    }
}

void InterstitialManager::BuildCanvas() {
    Engine::GameObject &canvasObject = Engine::CreateObject("InterstitialCanvas", &transform());
    canvasObject.AddComponent<Engine::Canvas>().sortingOrder = 10000;
    canvasObject.AddComponent<Engine::RectTransform>().Stretch();
    Engine::Transform *root = &canvasObject.transform();
    // Under the page: hides the frozen game and takes the pointer away from it.
    W::AddPlain(W::Fill("InterstitialShade", root), Engine::Color(0.04f, 0.03f, 0.06f, 1.0f));
    // The band is 100 high and centred 50 below the top edge, so it covers exactly the strip that
    // ShowSequence leaves free above the web view with the same constant.
    const float band = static_cast<float>(kTopMargin);
    Engine::GameObject &top = W::Node("InterstitialBand", root, {0.5f, 1.0f}, {0, -band / 2},
                                      {static_cast<float>(Engine::Screen::kLogicalWidth), band});
    W::AddPlain(top, Engine::Color(0.12f, 0.09f, 0.17f, 1.0f));
    Engine::GameObject &label =
        W::Node("InterstitialLabel", &top.transform(), {0.0f, 0.5f}, {150, 18}, {260, 36});
    W::AddText(label, "Advertisement", 24, W::kInk, 0);
    Engine::GameObject &track = W::Node("InterstitialProgressTrack", &top.transform(), {0.5f, 0.5f},
                                        {-40, -18}, {1040, 14});
    W::AddPlain(track, Engine::Color(0.25f, 0.21f, 0.32f, 1.0f));
    Engine::GameObject &fill =
        W::Node("InterstitialProgress", &track.transform(), {0.5f, 0.5f}, {0, 0}, {1040, 14});
    auto &bar = W::AddPlain(fill, W::kAccent);
    // A filled image lets TimerRoutine grow the bar through fillAmount alone, without resizing it.
    bar.type = Engine::Image::Type::Filled;
    bar.fillMethod = Engine::Image::FillMethod::Horizontal;
    bar.fillAmount = 0.0f;
    bar.raycastTarget = false;
    progressBar = Engine::Handle<Engine::Image>(&bar);
    auto &close =
        W::MakeButton("InterstitialClose", &top.transform(), {1.0f, 0.5f}, {-70, 0}, {110, 64},
                      "Close", [self = Engine::Handle<InterstitialManager>(this)] {
                          if (auto *m = self.get()) {
                              m->CloseInterstitial();
                          }
                      });
    closeButton = Engine::Handle<Engine::Button>(&close);
    interstitialCanvas = Engine::Handle<Engine::GameObject>(&canvasObject);
}

void InterstitialManager::Start() {
    if (duplicate_) {
        return;
    }
    if (auto *canvas = interstitialCanvas.get()) {
        canvas->SetActive(false);
    }
    started_ = true;
    // A show request before the first frame may have started the fetch already. With the
    // ads off nothing is asked of the server.
    if (!fetching_ && AdSettings::Enabled()) {
        StartFetch();
    }
}

void InterstitialManager::Update() {
    if (escapePressed_) {
        // Cleared whether or not it leads to a close, so an Escape pressed during the countdown is
        // dropped and does not close the page later when the button unlocks.
        escapePressed_ = false;
        auto *close = closeButton.get();
        if (showing_ && close != nullptr && close->interactable) {
            CloseInterstitial();
        }
    }
}

// Switching on fetches only if no fetch is running and no page is ready. Switching off closes a
// shown page first, while the web view still exists, and then tears down the fetch and the view.
void InterstitialManager::AdsSwitched(bool on) {
    if (on) {
        if (!fetching_ && !isReady) {
            StartFetch();
        }
        return;
    }
    if (showing_) {
        CloseInterstitial();
    }
    // Comes after the close because CloseInterstitial calls StartFetch; a fetch begun there is
    // stopped here too.
    if (fetchRoutine_) {
        StopRoutine(fetchRoutine_);
        fetchRoutine_ = {};
    }
    request_.Abort();
    // The stopped routine never reaches its own line that clears this flag, and a stale true would
    // block the fetch when ads are switched on again.
    fetching_ = false;
    isReady = false;
    webViewObject.reset();
}

void InterstitialManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
    // Whatever ends the manager, the game does not stay frozen or deaf.
    RestoreTimeScale();
    ReleaseKeyboard();
    webViewObject.reset();
}

void InterstitialManager::StartFetch() {
    if (!AdSettings::Enabled()) {
        return;
    }
    // Stops a fetch still under way, so two routines never compete over the configuration and the
    // ready flag.
    if (fetchRoutine_) {
        StopRoutine(fetchRoutine_);
    }
    fetchRoutine_ = StartRoutine(FetchAdDataAndLoad());
}

void InterstitialManager::ShowInterstitial() {
    if (showing_ || !AdSettings::Enabled()) {
        return; // one at a time, and none with the ads off
    }
    // Skip turns, failed fetches and pages still loading all look the same here: not ready. Such a
    // request shows nothing but still uses up a turn.
    if (!isReady || !currentAdData) {
        ShowThirdPartyAdFallback();
        return;
    }
    // Set before the short wait in ShowSequence, so a second request during that wait is turned
    // away.
    showing_ = true;
    // From here until the close no key reaches the game; Escape closes once Close works.
    keyboardTaken_ = true;
    Engine::Input::SetKeyCapture([self = Engine::Handle<InterstitialManager>(this)](int code) {
        if (auto *m = self.get()) {
            m->OnKey(code);
        }
    });
    // Must be read before ApplyOrientation changes it, since CloseInterstitial puts this value
    // back.
    originalOrientation = Engine::Orientation::current();
    ApplyOrientation(currentAdData->orientationMode);
    StartRoutine(ShowSequence());
}

void InterstitialManager::ApplyOrientation(int mode) {
    switch (mode) {
    case 0:
        Engine::Orientation::Set(Engine::ScreenOrientation::Portrait);
        break;
    case 1:
        Engine::Orientation::Set(Engine::ScreenOrientation::LandscapeLeft);
        break;
    case 2:
        Engine::Orientation::Set(Engine::ScreenOrientation::AutoRotation);
        break;
    default:
        break;
    }
}

// Serves the button, Escape, a lost page and the ads switch, at any stage of a show. The restore
// helpers check their own flags, so a close before the freeze leaves the time scale alone.
void InterstitialManager::CloseInterstitial() {
    if (webViewObject) {
        webViewObject->SetVisibility(false);
    }
    if (auto *canvas = interstitialCanvas.get()) {
        canvas->SetActive(false);
    }
    RestoreTimeScale();
    ReleaseKeyboard();
    // The saved orientation belongs to a show in progress; without one it must not be applied.
    if (showing_) {
        Engine::Orientation::Set(originalOrientation);
        Engine::Log::Info(refusedMessages_ > 0
                              ? "Interstitial closed (" + std::to_string(refusedMessages_) +
                                    " page messages refused)"
                              : std::string("Interstitial closed"));
    }
    // ShowSequence and TimerRoutine test this after their awaits and end themselves once it is
    // false.
    showing_ = false;
    pageShown_ = false;
    clickUnspent_ = false;
    escapePressed_ = false;
    // The turn must advance before the fetch, because the fetch uses sequenceIndex to decide
    // whether to load a page.
    AdvanceSequenceTurn();
    StartFetch();
}

void InterstitialManager::RestoreTimeScale() {
    // The flag ensures the saved scale is written back once per freeze, so later calls do not
    // overwrite a scale the game has set since.
    if (frozen_) {
        Engine::Time::timeScale = savedTimeScale_;
        frozen_ = false;
    }
}

void InterstitialManager::ReleaseKeyboard() {
    if (keyboardTaken_) {
        Engine::Input::SetKeyCapture({});
        keyboardTaken_ = false;
    }
}

void InterstitialManager::AdvanceSequenceTurn() {
    const int length = static_cast<int>(activePattern.size());
    // A pattern of three runs 0, 1, 2, 0. The length check avoids a remainder by zero on an empty
    // pattern.
    sequenceIndex = length > 0 ? (sequenceIndex + 1) % length : 0;
}

void InterstitialManager::UpdatePatternSequence(int newMode) {
    // Each fetch calls this, so an unchanged mode must keep its place; resetting here would hold
    // the cycle at its first turn.
    if (newMode == currentPatternMode) {
        return;
    }
    currentPatternMode = newMode;
    sequenceIndex = 0;
    activePattern = PatternFor(newMode);
}

// Shows no ad of its own: it counts the turn as used and fetches for the next one.
void InterstitialManager::ShowThirdPartyAdFallback() {
    AdvanceSequenceTurn();
    StartFetch();
}

Engine::Routine InterstitialManager::FetchAdDataAndLoad() {
    fetching_ = true;
    // Stays false until OnPageLoaded runs, so a show request during the fetch takes the fallback
    // path.
    isReady = false;
    // Refused as it arrives once past the cap: a huge answer is never held.
    request_ = Engine::WebRequest::Get(jsonApiUrl, -1, kMaxAdJsonBytes);
    Engine::WebRequest request = request_;
    co_await request;
    fetching_ = false;
    // Cleared before the work below, so StartFetch does not try to stop a routine that is past its
    // request.
    fetchRoutine_ = {};
    if (request.result() != Engine::WebRequestResult::Success) {
        co_return; // the web request has logged why
    }
    std::string error;
    std::optional<AdData> data = ParseAdData(request.text(), &error);
    if (!data) {
        Engine::Log::Warning("Interstitial configuration refused: " + error);
        co_return;
    }
    currentAdData = std::move(data);
    // Must run before the index is read, since a new mode resets it to 0. With mode 4 the turns 0
    // and 1 load no page and stay not ready, each show request moves on by one, and turn 2 loads
    // the page.
    UpdatePatternSequence(currentAdData->adPatternMode);
    const auto index = static_cast<std::size_t>(sequenceIndex);
    if (index < activePattern.size() && activePattern[index] &&
        !currentAdData->displayUrl.empty()) {
        LoadWebView();
    }
}

void InterstitialManager::LoadWebView() {
    if (!AdSettings::Enabled()) {
        return;
    }
    // The view is created once and reused for later pages, so its callbacks are attached only
    // here. They hold a handle and do nothing once the manager is gone.
    if (!webViewObject) {
        webViewObject = Engine::WebView::Create();
        if (!webViewObject) {
            return; // no web view here (headless, no display): never ready
        }
        const Engine::Handle<InterstitialManager> self(this);
        webViewObject->onMessage = [self](const std::string &message) {
            if (auto *m = self.get()) {
                m->OnMessage(message);
            }
        };
        webViewObject->onLoaded = [self](const std::string &) {
            if (auto *m = self.get()) {
                m->OnPageLoaded();
            }
        };
        webViewObject->onGone = [self](const std::string &reason) {
            if (auto *m = self.get()) {
                m->OnViewGone(reason);
            }
        };
        webViewObject->onClick = [self] {
            if (auto *m = self.get()) {
                m->OnPageClicked();
            }
        };
        webViewObject->onKey = [self](int code) {
            if (auto *m = self.get()) {
                m->OnKey(code);
            }
        };
        webViewObject->onDropped = [self](int dropped) {
            if (auto *m = self.get()) {
                m->Refuse(Refusal::TooMany, dropped);
            }
        };
    }
    // A new page: its refusals are counted and logged afresh.
    refusedMessages_ = 0;
    for (bool &logged : refusalLogged_) {
        logged = false;
    }
    // Hidden while it loads; only ShowSequence makes it visible.
    webViewObject->SetVisibility(false);
    webViewObject->LoadURL(currentAdData->displayUrl);
}

void InterstitialManager::OnPageLoaded() {
    isReady = true;
    if (!currentAdData || !webViewObject) {
        return;
    }
    Engine::Log::Info("Interstitial page ready: " +
                      Engine::Network::ShownURL(webViewObject->url()));
    // Injected after each load, because a new document does not keep the previous page's listener.
    // Click modes other than 0 and 1 give an empty script.
    std::string script = ClickDetectorScript(currentAdData->clickMode);
    if (!script.empty()) {
        webViewObject->EvaluateJS(script);
    }
}

// A page lost before its show only loses its readiness, so the next request falls back. One lost
// during a show is closed, which unfreezes the game.
void InterstitialManager::OnViewGone(const std::string &reason) {
    Engine::Log::Warning("Interstitial page closed: " + reason);
    isReady = false;
    if (showing_) {
        CloseInterstitial();
    }
}

std::string InterstitialManager::LinkOf(const std::string &message) const {
    // The page sends no address in this case; the target comes from the fetched configuration.
    if (message == "screen_clicked") {
        return currentAdData ? currentAdData->clickUrl : std::string();
    }
    static constexpr std::string_view kOpenLink = "open_link:";
    // A match at position 0 means the message starts with the prefix. What follows must have at
    // least 6 characters and not begin with '#', so "open_link:#top" yields nothing.
    if (message.rfind(kOpenLink, 0) == 0) {
        std::string link = message.substr(kOpenLink.size());
        if (link.size() < 6 || link[0] == '#') {
            return {};
        }
        return link;
    }
    return {}; // any other message is not for the game
}

void InterstitialManager::OnMessage(const std::string &message) {
    const std::string link = LinkOf(message);
    // Messages that ask for no link are ignored without being counted as refusals.
    if (link.empty()) {
        return;
    }
    // A page may post whatever it likes whenever it likes: only what follows the user's own
    // click on the page on the screen opens, and one click opens one link.
    if (!pageShown_) {
        Refuse(Refusal::Hidden);
        return;
    }
    if (!clickUnspent_) {
        Refuse(Refusal::NoClick);
        return;
    }
    // Spent before the link opens, so a second message after the same click is refused.
    clickUnspent_ = false;
    Engine::Network::OpenURL(link);
}

void InterstitialManager::OnPageClicked() {
    if (!pageShown_) {
        return;
    }
    // Clicks do not add up: however many come first, the page gets one link.
    clickUnspent_ = true;
}

// Receives keys from both the game's key capture and the web view. It only notes Escape; Update
// does the closing, so the view and the capture are not changed from within their own callbacks.
void InterstitialManager::OnKey(int code) {
    if (showing_ && code == Engine::KeyCode::Escape) {
        escapePressed_ = true;
    }
}

void InterstitialManager::Refuse(Refusal why, int messages) {
    // Counted before the check on logging, so the total reported at the close includes refusals
    // that were not logged. TooMany passes the number dropped, the other kinds count one each.
    refusedMessages_ += messages;
    bool &logged = refusalLogged_[static_cast<int>(why)];
    if (logged) {
        return;
    }
    logged = true;
    switch (why) {
    case Refusal::Hidden:
        Engine::Log::Warning("Interstitial page: a link asked for while the page is not shown "
                             "is refused (and every other one until it shows)");
        break;
    case Refusal::NoClick:
        Engine::Log::Warning("Interstitial page: a link asked for without a click on the page is "
                             "refused (and every other one without a click)");
        break;
    case Refusal::TooMany:
        Engine::Log::Warning("Interstitial page: it posts messages faster than the game takes "
                             "them; the rest are dropped");
        break;
    case Refusal::Count:
        break;
    }
}

Engine::Routine InterstitialManager::ShowSequence() {
    co_await Engine::WaitForSeconds{0.2};
    if (!showing_) {
        co_return; // closed meanwhile (the page went away)
    }
    if (webViewObject) {
        const std::string &page = webViewObject->url();
        // Cuts the query and fragment from the logged address, so "page?id=7#top" is logged as
        // "page"; without either, the whole address is kept.
        Engine::Log::Info("Interstitial shown: " + page.substr(0, page.find_first_of("?#")));
    }
    // Saved before the scale is set to zero, or the close would restore the freeze itself.
    savedTimeScale_ = Engine::Time::timeScale;
    frozen_ = true;
    Engine::Time::timeScale = 0.0f;
    if (auto *canvas = interstitialCanvas.get()) {
        canvas->SetActive(true);
    }
    if (auto *close = closeButton.get()) {
        // Locked until TimerRoutine ends; Update checks the same flag, so Escape has to wait as
        // well.
        close->interactable = false;
    }
    if (webViewObject) {
        // In the game screen's pixels: the view sits under the band as the band is drawn.
        webViewObject->SetMargins(Engine::WebViewMargins{0, kTopMargin, 0, 0});
        webViewObject->SetVisibility(true);
    }
    pageShown_ = true;
    clickUnspent_ = false;
    StartRoutine(TimerRoutine(waitTime));
}

// Fills the bar and then unlocks Close. With a duration of 10, an elapsed time of 2.5 gives a fill
// of 0.25. A duration of zero or less skips the loop and unlocks at once.
Engine::Routine InterstitialManager::TimerRoutine(float duration) {
    float elapsed = 0.0f;
    if (auto *bar = progressBar.get()) {
        bar->fillAmount = 0.0f;
    }
    while (elapsed < duration) {
        co_await Engine::NextFrame{};
        // Checked after each frame, so a show closed early does not go on filling the bar or
        // unlock the button.
        if (!showing_) {
            co_return;
        }
        // Uses unscaled time because the show has set the time scale to zero; scaled time would
        // stand still and Close would never unlock.
        elapsed += Engine::Time::unscaledDeltaTime;
        if (auto *bar = progressBar.get()) {
            bar->fillAmount = duration > 0 ? std::min(1.0f, elapsed / duration) : 1.0f;
        }
    }
    if (auto *close = closeButton.get()) {
        close->interactable = true;
    }
}

} // namespace Marrowbeat
