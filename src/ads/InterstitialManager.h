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
    void OnDestroy() override;

    void ShowInterstitial();
    void CloseInterstitial();
    void AdvanceSequenceTurn();
    void UpdatePatternSequence(int newMode);
    void ShowThirdPartyAdFallback();
    void OnMessage(const std::string &message);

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
};

} // namespace Marrowbeat
