/*
 * Checks addresses, chooses which view the game gets, and keeps the WebKit view in place over the
 * game window. A load goes through LoadURL, which checks and stores the address before it calls
 * the subclass's DoLoad. In the other direction one frame hook, shared by the native views, pumps
 * WebKit, then places each live view and passes its events to the callbacks. A callback may
 * destroy views, so the static live list is asked again before a view is touched.
 */
#include "engine/web/WebView.h"

#include "engine/frame/FrameHooks.h"
#include "engine/frame/Screen.h"
#include "engine/log/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Platform.h"
#include "engine/platform/WebKitView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Engine {

namespace {

// Made on first use, so a factory can be set at any time, even while other statics are being
// initialised.
WebView::Factory &TheFactory() {
    static WebView::Factory factory;
    return factory;
}

// The WebKitGTK view in its own window, placed over the game window by the margins.
class NativeWebView final : public WebView {
public:
    explicit NativeWebView(std::unique_ptr<Platform::WebKitView> view) : view_(std::move(view)) {
        Live().push_back(this);
        // The first view adds the one hook that serves all native views; the last one to be
        // destroyed removes it and sets hook_ back to 0 for the next.
        if (hook_ == 0) {
            hook_ = FrameHooks::Add(FramePhase::BeginFrame, "web views", [] { PumpAll(); });
        }
        Place();
    }

    ~NativeWebView() override {
        auto &views = Live();
        // Taken off the list before the WebKit view is released, so IsLive already answers false
        // while that goes on.
        views.erase(std::remove(views.begin(), views.end(), this), views.end());
        view_.reset();
        if (views.empty() && hook_ != 0) {
            FrameHooks::Remove(hook_);
            hook_ = 0;
        }
    }

    void SetVisibility(bool visible) override {
        // Placed before it is shown, so that it does not appear where the game window used to be.
        Place();
        view_->SetVisible(visible);
        Platform::WebKitView::Pump();
    }
    bool visible() const override { return view_->visible(); }
    void SetMargins(const WebViewMargins &margins) override {
        margins_ = margins;
        Place();
    }
    void EvaluateJS(const std::string &script) override { view_->RunScript(script); }

protected:
    void DoLoad(const std::string &url) override { view_->Load(url); }

private:
    static std::vector<NativeWebView *> &Live() {
        static std::vector<NativeWebView *> views;
        return views;
    }

    // Keeps the view over the game's picture as the window moves, changes size or goes
    // fullscreen: the margins are scaled as the picture is.
    void Place() {
        Platform::GameViewFrame view;
        // When the game view's place is not known, the picture is taken to lie at the desktop's
        // origin in its logical size, which makes both scales 1 and the margins plain pixels.
        if (!Platform::GameViewOnScreen(view)) {
            view.frame = Platform::ScreenRect{0, 0, Screen::kLogicalWidth, Screen::kLogicalHeight};
            view.logicalWidth = Screen::kLogicalWidth;
            view.logicalHeight = Screen::kLogicalHeight;
        }
        const Platform::ScreenRect frame =
            PlaceOnPicture(view.frame, view.logicalWidth, view.logicalHeight, margins_);
        // Place runs on every pass of the hook, so the window is only touched when the rectangle
        // has changed.
        if (!(frame == placed_)) {
            placed_ = frame;
            view_->SetFrame(frame);
        }
    }

    void Deliver() {
        for (Platform::WebKitEvent &e : view_->TakeEvents()) {
            // A callback earlier in this batch may have destroyed the view. IsLive compares the
            // pointer alone and reads nothing of the object, so it can be asked even then.
            if (!IsLive(this)) {
                return;
            }
            switch (e.kind) {
            case Platform::WebKitEventKind::Loaded:
                if (onLoaded) {
                    onLoaded(e.text);
                }
                break;
            case Platform::WebKitEventKind::LoadFailed:
                Log::Warning("Web view: the page did not load (" + Network::ShownURL(e.text) + ")");
                if (onLoadFailed) {
                    onLoadFailed(e.text);
                }
                break;
            case Platform::WebKitEventKind::Message:
                if (onMessage) {
                    onMessage(e.text);
                }
                break;
            case Platform::WebKitEventKind::Refused:
                Log::Warning("Web view refused to open \"" + Network::ShownURL(e.text) +
                             "\": only http and https pages open");
                break;
            case Platform::WebKitEventKind::Clicked:
                if (onClick) {
                    onClick();
                }
                break;
            case Platform::WebKitEventKind::Key:
                if (onKey) {
                    onKey(std::atoi(e.text.c_str()));
                }
                break;
            case Platform::WebKitEventKind::Dropped:
                if (onDropped) {
                    onDropped(std::atoi(e.text.c_str()));
                }
                break;
            case Platform::WebKitEventKind::Crashed:
            case Platform::WebKitEventKind::Closed:
                Log::Warning("Web view gone: " + e.text);
                // Hidden before the callback, because onGone may destroy this view and view_ with
                // it.
                view_->SetVisible(false);
                if (onGone) {
                    onGone(e.text);
                }
                break;
            }
        }
    }

    static bool IsLive(const NativeWebView *view) {
        const auto &views = Live();
        return std::find(views.begin(), views.end(), view) != views.end();
    }

    static void PumpAll() {
        Platform::WebKitView::Pump();
        // A copy: a callback may destroy views.
        std::vector<NativeWebView *> views = Live();
        // A view destroyed by another view's callback is still in the copy, so each pointer is
        // looked up in the real list before it is used.
        for (NativeWebView *v : views) {
            if (IsLive(v)) {
                v->Place();
                v->Deliver();
            }
        }
    }

    static inline int hook_ = 0;
    std::unique_ptr<Platform::WebKitView> view_;
    WebViewMargins margins_;
    // PlaceOnPicture never returns a width or height below 1, so this start value differs from any
    // result and the first Place always sets the frame.
    Platform::ScreenRect placed_{-1, -1, -1, -1};
};

} // namespace

WebView::~WebView() = default;

// Example: a picture of 1920x1080 at 100,50 with a logical screen of 960x540 has both scales at 2.
// Margins of 10 at the left and top and 20 at the right and bottom put the edges at 120, 70, 1980
// and 1090, a view of 1860x1020.
WebViewRect PlaceOnPicture(const WebViewRect &picture, int logicalWidth, int logicalHeight,
                           const WebViewMargins &margins) {
    // Each axis has its own scale; a logical size of zero or less gives 1 instead of a division by
    // zero.
    const double sx = logicalWidth > 0 ? static_cast<double>(picture.width) / logicalWidth : 1.0;
    const double sy = logicalHeight > 0 ? static_cast<double>(picture.height) / logicalHeight : 1.0;
    const auto scaled = [](int units, double scale) {
        return static_cast<int>(std::lround(units * scale));
    };
    const int left = picture.x + scaled(margins.left, sx);
    const int top = picture.y + scaled(margins.top, sy);
    const int right = picture.x + picture.width - scaled(margins.right, sx);
    const int bottom = picture.y + picture.height - scaled(margins.bottom, sy);
    // Margins that meet or cross still leave one pixel: edges at left 300 and right 200 give width
    // 1, not -100.
    return WebViewRect{left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

bool WebView::LoadURL(const std::string &url) {
    if (!Network::IsOpenableURL(url)) {
        Log::Warning("Web view refused \"" + Network::ShownURL(url) +
                     "\": only http and https pages open");
        return false;
    }
    // Stored before DoLoad, so url() already gives the new address in there; a refused address
    // leaves the previous one standing.
    url_ = url;
    DoLoad(url);
    return true;
}

std::unique_ptr<WebView> WebView::Create() {
    // The factory is asked before the window check, so a test gets its view in a headless run too.
    // Whatever it returns is final, even nothing.
    if (const Factory &factory = TheFactory()) {
        return factory();
    }
    // The native view is kept over the game window: a headless run has none.
    if (!Platform::hasWindow()) {
        return nullptr;
    }
    std::string why;
    std::unique_ptr<WebView> view = CreateNative(&why);
    if (!view) {
        Log::Info("No web view: " + why);
    }
    return view;
}

std::unique_ptr<WebView> WebView::CreateNative(std::string *why) {
    std::string error;
    std::unique_ptr<Platform::WebKitView> view =
        Platform::WebKitView::Create(Platform::WebKitViewOptions{}, error);
    if (!view) {
        // Written only on failure; after a success the caller's text is as it was.
        if (why != nullptr) {
            *why = error;
        }
        return nullptr;
    }
    return std::make_unique<NativeWebView>(std::move(view));
}

void WebView::SetFactory(Factory factory) {
    TheFactory() = std::move(factory);
}

} // namespace Engine
