// Web pages shown as interstitial ads: configured from the server, shown in a repeating
// show/skip pattern, over the frozen game, with a close button after a wait.
#pragma once

#include "engine/app/Orientation.h"
#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "formats/AdConfig.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Button;
class GameObject;
class Image;
class WebView;
} // namespace Engine

namespace Marrowbeat {

class InterstitialManager final : public Engine::Component {
public:
    static InterstitialManager *Instance;
    std::string jsonApiUrl;
    Engine::Handle<Engine::GameObject> interstitialCanvas;
    Engine::Handle<Engine::Image> progressBar;
    Engine::Handle<Engine::Button> closeButton;
    float waitTime = 10.0f;
    std::unique_ptr<Engine::WebView> webViewObject;
    bool isReady = false;
    std::optional<AdData> currentAdData;
    Engine::ScreenOrientation originalOrientation = Engine::ScreenOrientation::LandscapeLeft;
    int currentPatternMode = -1;
    int sequenceIndex = 0;
    std::vector<bool> activePattern{false};

    // The live manager, made (with its canvas, kept across scene loads) on first use.
    static InterstitialManager &Get();
    // Show (true) or skip (false) per turn for a configured mode.
    static std::vector<bool> PatternFor(int mode);

    // The script put into a loaded page for a click mode (empty: nothing is put in).
    static std::string ClickDetectorScript(int clickMode);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Options -> Ads. Off: a page that shows is closed, the fetch stops and the web view is
    // taken down, so nothing is asked of the server and no page can open a link. On: the
    // configuration is fetched again.
    void AdsSwitched(bool on);

    void ShowInterstitial();
    void CloseInterstitial();
    void AdvanceSequenceTurn();
    void UpdatePatternSequence(int newMode);
    void ShowThirdPartyAdFallback();
    void OnMessage(const std::string &message);
    // A real click of the user inside the shown page: lets one link open.
    void OnPageClicked();
    // A key pressed while the page shows (in the page or in the game window).
    void OnKey(int code);

    // Messages of the current page that asked for a link and were refused (hidden, no click,
    // too many).
    int refusedMessages() const { return refusedMessages_; }
    // The page is on the screen (from the end of the show's short wait until the close).
    bool pageShown() const { return pageShown_; }

    // From the show request until the close.
    bool showing() const { return showing_; }
    bool fetching() const { return fetching_; }
    // The configuration request last sent (tests wait on it).
    const Engine::WebRequest &lastRequest() const { return request_; }

private:
    void BuildCanvas();
    void StartFetch();
    void LoadWebView();
    void OnPageLoaded();
    void OnViewGone(const std::string &reason);
    void ApplyOrientation(int mode);
    void RestoreTimeScale();
    void ReleaseKeyboard();
    // The address a page message asks to open, or empty.
    std::string LinkOf(const std::string &message) const;
    enum class Refusal { Hidden, NoClick, TooMany, Count };
    void Refuse(Refusal why, int messages = 1);
    Engine::Routine FetchAdDataAndLoad();
    Engine::Routine ShowSequence();
    Engine::Routine TimerRoutine(float duration);

    Engine::RoutineHandle fetchRoutine_;
    Engine::WebRequest request_;
    bool fetching_ = false;
    bool showing_ = false;
    bool frozen_ = false;
    bool started_ = false;
    bool duplicate_ = false;
    float savedTimeScale_ = 1.0f;
    bool pageShown_ = false;
    bool keyboardTaken_ = false;
    bool escapePressed_ = false;
    // One click, one link: set by a click on the shown page, spent by the link it opens, gone
    // when the page is hidden.
    bool clickUnspent_ = false;
    int refusedMessages_ = 0;
    // Each kind of refusal is logged once per page, however often the page tries.
    bool refusalLogged_[static_cast<int>(Refusal::Count)] = {};
};

} // namespace Marrowbeat
