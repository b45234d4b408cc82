// The web view's code is a module of its own (marrowbeat-webkit.so beside the game), loaded the
// first time a page is to be shown: WebKitGTK and the libraries it brings take tens of
// megabytes of memory that a run without web pages never needs. WebKitView calls it through
// this table.
#pragma once

#include "engine/platform/WebKitView.h"

#include <string>
#include <vector>

namespace Engine::Platform {

struct WebKitModuleApi {
    // Raised whenever the table changes: a module of another version is not used.
    static constexpr int kVersion = 3;
    int version = kVersion;
    // Starts GTK, once per process; false with the reason.
    bool (*openDisplay)(std::string &error) = nullptr;
    // A hidden view (an opaque handle), or null with the reason.
    void *(*create)(const WebKitViewOptions &options, std::string &error) = nullptr;
    void (*destroy)(void *view) = nullptr;
    void (*pump)() = nullptr;
    void (*load)(void *view, const std::string &url) = nullptr;
    void (*setVisible)(void *view, bool visible) = nullptr;
    bool (*visible)(void *view) = nullptr;
    void (*setFrame)(void *view, const ScreenRect &frame) = nullptr;
    void (*runScript)(void *view, const std::string &script) = nullptr;
    std::vector<WebKitEvent> (*takeEvents)(void *view) = nullptr;
    // Where the X11 window `xid` (the game's) is on the screen, as the X server has it; false
    // when it cannot say (not X11).
    bool (*windowOrigin)(unsigned long xid, int &x, int &y) = nullptr;
};

// The module's one exported symbol.
inline constexpr const char *kWebKitModuleFile = "marrowbeat-webkit.so";
inline constexpr const char *kWebKitModuleSymbol = "MarrowbeatWebKitModule";

} // namespace Engine::Platform

// The module's entry; called directly when the module is linked in (MB_LINKED_MODULES).
extern "C" const Engine::Platform::WebKitModuleApi *MarrowbeatWebKitModule();
