// Window and renderer creation: a real letterboxed window or a software renderer.
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformLog.h"
#include "engine/platform/RenderDevice.h"
#include "engine/platform/SdlContext.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace Engine::Platform {

namespace {

struct VideoState {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Surface *surface = nullptr;
    Uint32 subsystems = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool up = false;
    // A window drawn by SDL's software renderer (our canvas handed over once a frame).
    bool softwareWindow = false;
    std::string description;
};

VideoState &S() {
    static VideoState state;
    return state;
}

std::string Lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The OpenGL driver's own name (GL_RENDERER) when the renderer draws with OpenGL; empty
// otherwise. The renderer's context is current once it has been made.
std::string GlRendererName(SDL_Renderer *renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string(info.name).rfind("opengl", 0) != 0)
        return {};
    using GetString = const unsigned char *(*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char *name = get != nullptr ? get(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char *>(name) : "";
}

// Whether the system has a graphics device OpenGL could draw with. A desktop Linux without
// one (no /dev/dri render node or card, no NVIDIA device) has only Mesa's software
// rasterisers, which the game need not load to find out. Elsewhere: true, and OpenGL's own
// name tells.
bool MayHaveGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0)
            return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec) ||
           std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return true;
#endif
}

SDL_Window *MakeWindow(const VideoConfig &config) {
    return SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            config.canvasWidth, config.canvasHeight,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

// The window's renderer as the choice asks; null (error set) when none can be made.
SDL_Renderer *MakeWindowRenderer(const VideoConfig &config, std::string &error) {
    VideoState &s = S();
    SDL_Renderer *renderer = nullptr;
    if (config.renderer == RendererChoice::Auto && !MayHaveGpu()) {
        s.description = "the game's software renderer (no graphics device: OpenGL could only "
                        "draw in software)";
    } else if (config.renderer != RendererChoice::Software) {
        renderer =
            SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) {
            Report(Severity::Warning, std::string("No accelerated renderer (") + SDL_GetError() +
                                          "); drawing in software");
            s.description = "the game's software renderer (no accelerated renderer)";
        } else {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(renderer, &info);
            const std::string gl = GlRendererName(renderer);
            if (config.renderer == RendererChoice::Auto && IsSoftwareRasteriser(gl)) {
                s.description = "the game's software renderer (OpenGL here is " + gl +
                                ", a software rasteriser)";
                SDL_DestroyRenderer(renderer);
                renderer = nullptr;
                // A window that has had OpenGL keeps its library (and the rasteriser's
                // compiler) loaded; a new one without it lets them go.
                SDL_DestroyWindow(s.window);
                s.window = MakeWindow(config);
                if (s.window == nullptr) {
                    error = std::string("window: ") + SDL_GetError();
                    return nullptr;
                }
            } else {
                s.description = std::string("SDL's ") + (info.name ? info.name : "") + " renderer" +
                                (gl.empty() ? "" : " (" + gl + ")");
            }
        }
    } else if (config.renderer == RendererChoice::Software) {
        s.description = "the game's software renderer (asked for)";
    }
    if (renderer == nullptr) {
        // The window's own pixels (shared memory on X11): left to itself, SDL may put an
        // OpenGL texture behind a software window, which is the software rasteriser again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
        s.softwareWindow = renderer != nullptr;
    }
    if (renderer == nullptr)
        error = std::string("renderer: ") + SDL_GetError();
    return renderer;
}

} // namespace

bool ParseRendererChoice(const std::string &text, RendererChoice &choice) {
    if (text == "auto")
        choice = RendererChoice::Auto;
    else if (text == "gpu")
        choice = RendererChoice::Gpu;
    else if (text == "software")
        choice = RendererChoice::Software;
    else
        return false;
    return true;
}

bool IsSoftwareRasteriser(const std::string &glRendererName) {
    const std::string name = Lower(glRendererName);
    for (const char *cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                            "gdi generic", "microsoft basic render", "apple software renderer"}) {
        if (name.find(cpu) != std::string::npos)
            return true;
    }
    return false;
}

std::string RendererDescription() {
    return S().description;
}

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
    s.softwareWindow = false;
    s.description = "the game's software renderer (headless)";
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
        s.window = MakeWindow(config);
        if (s.window == nullptr) {
            error = std::string("window: ") + SDL_GetError();
            ShutdownVideo();
            return false;
        }
        s.renderer = MakeWindowRenderer(config, error);
        if (s.renderer == nullptr) {
            ShutdownVideo();
            return false;
        }
        const char *driver = SDL_GetCurrentVideoDriver();
        UseServerEventTimes(driver != nullptr && std::string(driver) == "x11");
    }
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
        UseServerEventTimes(false);
        SDL_QuitSubSystem(s.subsystems);
        s.subsystems = 0;
    }
    s.up = false;
    s.softwareWindow = false;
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
    // A software renderer's presents cannot wait for the display (the frame loop paces
    // them at its refresh rate instead).
    if (s.renderer == nullptr || s.window == nullptr || s.softwareWindow) {
        return true;
    }
    if (SDL_RenderSetVSync(s.renderer, on ? 1 : 0) != 0) {
        error = std::string("vsync: ") + SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Engine::Platform

// Under LeakSanitizer (the sanitizer build): the window system's bus library (which SDL's X11
// video brings up), the sound server's client library, GTK, WebKit and the font libraries they
// bring keep caches for the whole process and never free them. Those are not the game's leaks;
// anything allocated by our own code is still reported. Kept here, with the window, so that every
// program that opens video has them (a test of the window alone links no web view).
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:marrowbeat-webkit.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libpulse\n"
           "leak:libpango\n"
           "leak:libharfbuzz.so\n"
           "leak:libcairo.so\n";
}
