// An in-app web page in a borderless window of its own (WebKitGTK), kept over the game window.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine::Platform {

// A rectangle on the desktop, in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenRect &) const = default;
};

// What happened to a view since the last TakeEvents, in order.
enum class WebKitEventKind {
    Loaded,     // text: the address
    LoadFailed, // text: the reason
    Message,    // text: what the page posted
    Refused,    // text: a navigation the view refused (not http or https)
    Crashed,    // text: the reason; the page is gone until the next load
    Closed,     // the window was closed from outside (the window manager)
    Clicked,    // the user clicked inside the shown page (a real button press and release)
    Key,        // the user pressed a key in the shown page; text: the game's key code
    Dropped,    // text: how many page messages came faster than the game takes them
};

struct WebKitEvent {
    WebKitEventKind kind = WebKitEventKind::Loaded;
    std::string text;
};

struct WebKitViewOptions {
    // Pages post with window.webkit.messageHandlers.<channel>.postMessage(text).
    std::string channel = "marrowbeat";
    bool transparent = false;
    bool zoom = true;
    // Empty keeps WebKit's own.
    std::string userAgent;
    // Messages longer than this are dropped.
    std::size_t maxMessageBytes = 16 * 1024;
    // Page messages kept between two TakeEvents; those beyond are counted, not kept, so a page
    // that posts without pause cannot fill the memory.
    std::size_t maxQueuedMessages = 64;
};

class WebKitView final {
public:
    // Starts GTK on the display, once per process. False (with the reason) when there is no
    // display to open: without DISPLAY or WAYLAND_DISPLAY GTK is not even tried.
    static bool OpenDisplay(std::string &error);
    // A hidden view; nothing (with the reason) when GTK or WebKit cannot start.
    static std::unique_ptr<WebKitView> Create(const WebKitViewOptions &options, std::string &error);
    // Runs the GTK work that is pending (page events, drawing) without blocking.
    static void Pump();

    ~WebKitView();
    WebKitView(const WebKitView &) = delete;
    WebKitView &operator=(const WebKitView &) = delete;

    // The caller has checked the address. Navigations to anything but http and https (links,
    // redirects, scripts) are refused by the view itself.
    void Load(const std::string &url);
    void SetVisible(bool visible);
    bool visible() const;
    void SetFrame(const ScreenRect &frame);
    void RunScript(const std::string &script);
    std::vector<WebKitEvent> TakeEvents();

    struct Impl;

private:
    WebKitView() = default;
    std::unique_ptr<Impl> impl_;
};

// The game window's client area on the desktop; false when there is no window.
bool GameWindowFrame(ScreenRect &out);

// Where the game's logical screen is drawn on the desktop: the window's letterboxed picture
// at its scale, as the renderer places it. logicalWidth and logicalHeight are the size of the
// logical screen. False when there is no window.
struct GameViewFrame {
    ScreenRect frame;
    int logicalWidth = 0;
    int logicalHeight = 0;
};
bool GameViewOnScreen(GameViewFrame &out);

} // namespace Engine::Platform
