// Window and renderer creation: a real letterboxed window or a software renderer.
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformLog.h"
#include "engine/platform/RenderDevice.h"
#include "engine/platform/SdlContext.h"

#include <string>

namespace Engine::Platform {

namespace {

// Holds the one video setup that the functions below share. Headless mode fills surface and
// renderer, windowed mode fills window and renderer, so a live renderer with a null window means
// drawing lands in the surface. The flags in subsystems are kept so that ShutdownVideo gives back
// the same ones; 0 means there is nothing to give back.
struct VideoState {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Surface *surface = nullptr;
    Uint32 subsystems = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool up = false;
};

VideoState &S() {
    static VideoState state;
    return state;
}

} // namespace

SDL_Window *Window() {
    return S().window;
}
SDL_Renderer *Renderer() {
    return S().renderer;
}
SDL_Surface *HeadlessSurface() {
    return S().surface;
}
bool hasWindow() {
    return S().window != nullptr;
}
bool isVideoUp() {
    return S().up;
}

// Starts from the canvas size, which is the answer without a window, then lets SDL overwrite it
// with the window's current size. That size is in screen units, which on a high-DPI display can
// differ from output pixels.
void WindowSize(int &width, int &height) {
    VideoState &s = S();
    width = s.canvasWidth;
    height = s.canvasHeight;
    if (s.window != nullptr)
        SDL_GetWindowSize(s.window, &width, &height);
}

// Returns 0 when there is no window, when the query fails and when SDL does not know the rate, so
// callers must check before dividing by it.
int DisplayRefreshRate() {
    VideoState &s = S();
    if (s.window == nullptr)
        return 0;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(s.window, &mode) != 0 || mode.refresh_rate <= 0)
        return 0;
    return mode.refresh_rate;
}

// A call while the video is already up succeeds without reading the new config. The error text is
// built before ShutdownVideo runs, because the cleanup calls into SDL and could change what
// SDL_GetError returns.
bool InitVideo(const VideoConfig &config, std::string &error) {
    VideoState &s = S();
    if (s.up) {
        return true;
    }
    const int w = config.canvasWidth;
    const int h = config.canvasHeight;
    if (w <= 0 || h <= 0) {
        error = "no canvas size";
        return false;
    }
    s.canvasWidth = w;
    s.canvasHeight = h;
    if (config.headless) {
        // Events only: no display is touched and no audio device is opened.
        s.subsystems = SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(s.subsystems) != 0) {
            error = std::string("SDL events: ") + SDL_GetError();
            return false;
        }
        s.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (s.surface == nullptr) {
            error = std::string("headless surface: ") + SDL_GetError();
            ShutdownVideo();
            return false;
        }
        s.renderer = SDL_CreateSoftwareRenderer(s.surface);
        if (s.renderer == nullptr) {
            error = std::string("software renderer: ") + SDL_GetError();
            ShutdownVideo();
            return false;
        }
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Touch and mouse stay apart: fingers come as finger events only.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        s.subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
        if (SDL_InitSubSystem(s.subsystems) != 0) {
            error = std::string("SDL video: ") + SDL_GetError();
            s.subsystems = 0;
            return false;
        }
        s.window =
            SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (s.window == nullptr) {
            error = std::string("window: ") + SDL_GetError();
            ShutdownVideo();
            return false;
        }
        s.renderer =
            SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (s.renderer == nullptr) {
            Report(Severity::Warning, std::string("No accelerated renderer (") + SDL_GetError() +
                                          "); drawing in software");
            // This second try does not ask for vsync. RenderDevice recognises such a renderer by
            // its software flag and may then draw on a canvas of its own.
            s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (s.renderer == nullptr) {
            error = std::string("renderer: ") + SDL_GetError();
            ShutdownVideo();
            return false;
        }
    }
    // From here on SDL draws in canvas units: a 1280x720 canvas in a 1600x1200 output is scaled by
    // 1.25 to 1600x900, leaving bars of 150 above and below.
    SDL_RenderSetLogicalSize(s.renderer, w, h);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
    s.up = true;
    return true;
}

void ShutdownVideo() {
    VideoState &s = S();
    // The render device must not keep textures of a renderer about to go.
    if (s.renderer != nullptr && DeviceRenderer() == s.renderer)
        RenderDevice::Detach();
    // The renderer goes before the surface or window it draws into, and the subsystems go last.
    // Handles are nulled on the way, so this also works on a half-built setup and when called
    // twice.
    if (s.renderer != nullptr) {
        SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
    }
    if (s.surface != nullptr) {
        SDL_FreeSurface(s.surface);
        s.surface = nullptr;
    }
    if (s.window != nullptr) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.subsystems != 0) {
        SDL_QuitSubSystem(s.subsystems);
        s.subsystems = 0;
    }
    s.up = false;
}

void BeginDraw() {
    if (SDL_Renderer *r = S().renderer) {
        // SDL's clear ignores the viewport, so the letterbox bars turn black as well.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
}

void Present() {
    VideoState &s = S();
    if (s.renderer != nullptr && s.window != nullptr) {
        SDL_RenderPresent(s.renderer);
    } else if (s.renderer != nullptr) {
        // The software renderer draws straight into the surface; nothing to flip.
        SDL_RenderFlush(s.renderer);
    }
}

bool SetFullscreen(bool on, std::string &error) {
    VideoState &s = S();
    if (s.window == nullptr) {
        return true;
    }
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        error = std::string("fullscreen: ") + SDL_GetError();
        return false;
    }
    return true;
}

// The desktop flag in SDL contains the plain fullscreen bit, so testing for any overlap is true
// for both kinds of fullscreen.
bool isFullscreen() {
    VideoState &s = S();
    return s.window != nullptr &&
           (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SetVSync(bool on, std::string &error) {
    VideoState &s = S();
    // Without a window there is no display to wait for, so the request counts as done.
    if (s.renderer == nullptr || s.window == nullptr) {
        return true;
    }
    if (SDL_RenderSetVSync(s.renderer, on ? 1 : 0) != 0) {
        error = std::string("vsync: ") + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Engine::Platform
