// An in-app web view: a page shown over the game, with a message channel back from the page.
#pragma once

#include "engine/platform/WebKitView.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {

// Space between the view and the edges of the game's picture, in pixels of the logical game
// screen (Screen::kLogicalWidth x kLogicalHeight): scaled and letterboxed with the picture,
// so the view stays in place against what the game draws at any window size.
struct WebViewMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const WebViewMargins &) const = default;
};

// A rectangle on the desktop, in pixels.
using WebViewRect = Platform::ScreenRect;

// Where a view with these margins goes when the game's logical screen (logicalWidth x
// logicalHeight) is drawn at `picture` on the desktop.
WebViewRect PlaceOnPicture(const WebViewRect &picture, int logicalWidth, int logicalHeight,
                           const WebViewMargins &margins);

// Every callback runs on the main thread, from a frame hook at the start of a frame, never
// inside a call made on the view. A callback may destroy the view.
class WebView {
public:
    // Pages and injected scripts post text to the game with
    //     window.webkit.messageHandlers.marrowbeat.postMessage(text)
    static constexpr const char *kPostMessage =
        "window.webkit.messageHandlers.marrowbeat.postMessage";

    virtual ~WebView();
    WebView(const WebView &) = delete;
    WebView &operator=(const WebView &) = delete;

    // Only absolute http and https addresses load; anything else is refused with a log line
    // (and false). The view keeps its page until the new one has loaded.
    bool LoadURL(const std::string &url);
    virtual void SetVisibility(bool visible) = 0;
    virtual bool visible() const = 0;
    virtual void SetMargins(const WebViewMargins &margins) = 0;
    // Runs a script in the loaded page; its result is dropped.
    virtual void EvaluateJS(const std::string &script) = 0;
    // The address last asked for.
    const std::string &url() const { return url_; }

    std::function<void(const std::string &message)> onMessage;
    std::function<void(const std::string &url)> onLoaded;
    std::function<void(const std::string &reason)> onLoadFailed;
    // The page's process died, or the window was closed from outside: the view is hidden and
    // shows nothing until the next LoadURL.
    std::function<void(const std::string &reason)> onGone;
    // The user clicked inside the shown page: a real press and release of the mouse button on
    // the view, never a click a page script made.
    std::function<void()> onClick;
    // The user pressed a key while the page had the keyboard (key codes of KeyCode.h).
    std::function<void(int code)> onKey;
    // The page posted more messages than the game takes in a frame; the rest were dropped.
    std::function<void(int dropped)> onDropped;

    // The view the game gets: the one the factory makes when a factory is set (tests),
    // nothing in a headless run, else the native view (nothing when it cannot open: no
    // display, no WebKit). Nothing is always a valid answer; the caller goes on without.
    static std::unique_ptr<WebView> Create();
    // The desktop's own view (WebKitGTK in a borderless window over the game window).
    static std::unique_ptr<WebView> CreateNative(std::string *why = nullptr);
    using Factory = std::function<std::unique_ptr<WebView>()>;
    // An empty factory restores the default.
    static void SetFactory(Factory factory);

protected:
    WebView() = default;
    // The address has been checked.
    virtual void DoLoad(const std::string &url) = 0;

private:
    std::string url_;
};

} // namespace Engine
