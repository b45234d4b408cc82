// The game's side of the web view: finds and loads the WebKitGTK module the first time a
// page is to be shown (never without a display), and calls it through its table.
#include "engine/platform/WebKitView.h"

#include "engine/platform/PlatformModule.h"
#include "engine/platform/SdlContext.h"
#include "engine/platform/WebKitModule.h"

#include <SDL_syswm.h>

#include <cstdlib>

namespace Engine::Platform {

namespace {

enum class DisplayState { Untried, Open, Failed };
DisplayState displayState = DisplayState::Untried;
std::string displayError;
const WebKitModuleApi *module = nullptr;

bool HasDisplay() {
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

const WebKitModuleApi *LoadModule(std::string &error) {
#if defined(MB_NO_WEB_VIEW)
    const WebKitModuleApi *api = nullptr;
    error = "this build of the game has no web view (WebKitGTK is not available for its processor)";
#elif defined(MB_LINKED_MODULES)
    const WebKitModuleApi *api = MarrowbeatWebKitModule();
#else
    const auto *api = static_cast<const WebKitModuleApi *>(
        LoadModuleTable(kWebKitModuleFile, kWebKitModuleSymbol, error));
#endif
    if (api != nullptr && api->version != WebKitModuleApi::kVersion) {
        error = std::string(kWebKitModuleFile) + " is of another version of the game";
        return nullptr;
    }
    return api;
}

} // namespace

struct WebKitView::Impl {
    void *view = nullptr;
};

bool WebKitView::OpenDisplay(std::string &error) {
    if (displayState == DisplayState::Untried) {
        // Without a display WebKit is not even loaded.
        if (!HasDisplay()) {
            displayError = "no display to show web pages on";
        } else {
            module = LoadModule(displayError);
        }
        std::string why;
        displayState = module != nullptr && module->openDisplay(why) ? DisplayState::Open
                                                                     : DisplayState::Failed;
        if (module != nullptr && displayState == DisplayState::Failed) {
            displayError = why;
        }
    }
    error = displayError;
    return displayState == DisplayState::Open;
}

std::unique_ptr<WebKitView> WebKitView::Create(const WebKitViewOptions &options,
                                               std::string &error) {
    if (!OpenDisplay(error)) {
        return nullptr;
    }
    void *view = module->create(options, error);
    if (view == nullptr) {
        return nullptr;
    }
    std::unique_ptr<WebKitView> result(new WebKitView());
    result->impl_ = std::make_unique<Impl>();
    result->impl_->view = view;
    return result;
}

WebKitView::~WebKitView() {
    if (impl_ && impl_->view != nullptr) {
        module->destroy(impl_->view);
    }
}

void WebKitView::Pump() {
    if (displayState == DisplayState::Open) {
        module->pump();
    }
}

void WebKitView::Load(const std::string &url) {
    module->load(impl_->view, url);
}

void WebKitView::SetVisible(bool visible) {
    module->setVisible(impl_->view, visible);
}

bool WebKitView::visible() const {
    return module->visible(impl_->view);
}

void WebKitView::SetFrame(const ScreenRect &frame) {
    module->setFrame(impl_->view, frame);
}

void WebKitView::RunScript(const std::string &script) {
    module->runScript(impl_->view, script);
}

std::vector<WebKitEvent> WebKitView::TakeEvents() {
    return module->takeEvents(impl_->view);
}

bool GameWindowFrame(ScreenRect &out) {
    SDL_Window *window = Window();
    if (window == nullptr) {
        return false;
    }
    SDL_GetWindowPosition(window, &out.x, &out.y);
    SDL_GetWindowSize(window, &out.width, &out.height);
    // SDL's own idea of the position can lag behind the window system's (a move without a
    // window manager, as under Xvfb, may never reach it): ask the X server when we can.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (module != nullptr && displayState == DisplayState::Open &&
        SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        int x = 0;
        int y = 0;
        if (module->windowOrigin(static_cast<unsigned long>(info.info.x11.window), x, y)) {
            out.x = x;
            out.y = y;
        }
    }
    return true;
}

bool GameViewOnScreen(GameViewFrame &out) {
    ScreenRect window;
    if (!GameWindowFrame(window)) {
        return false;
    }
    out.frame = window;
    out.logicalWidth = window.width;
    out.logicalHeight = window.height;
    SDL_Renderer *renderer = SDL_GetRenderer(Window());
    int lw = 0;
    int lh = 0;
    if (renderer != nullptr) {
        SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    }
    if (lw <= 0 || lh <= 0) {
        return true; // drawn unscaled across the window
    }
    // The renderer's own mapping of the logical screen's corners into the window: its scale
    // and letterbox bars, whatever the window's size or the display's pixel density.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    SDL_RenderLogicalToWindow(renderer, 0.0f, 0.0f, &left, &top);
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(lw), static_cast<float>(lh), &right,
                              &bottom);
    out.frame = ScreenRect{window.x + left, window.y + top, right - left, bottom - top};
    out.logicalWidth = lw;
    out.logicalHeight = lh;
    return true;
}

} // namespace Engine::Platform
