// The window, renderer and event pump as the engine sees them (no SDL types here).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

// Which renderer draws a window. Auto takes the GPU's, unless the OpenGL behind it draws in
// software (Mesa's llvmpipe or softpipe and their kind): then the game's own software
// renderer, which is faster and far smaller than a software OpenGL. Headless runs always
// draw in software.
enum class RendererChoice { Auto, Gpu, Software };

// "auto", "gpu", "software"; false for anything else.
bool ParseRendererChoice(const std::string &text, RendererChoice &choice);
// Whether an OpenGL renderer name (GL_RENDERER) is one that draws on the CPU.
bool IsSoftwareRasteriser(const std::string &glRendererName);

struct VideoConfig {
    // Headless: no window and no video driver; a software renderer draws into a canvas-sized
    // surface, so screenshots still work. Windowed: a resizable window, letterboxed.
    bool headless = false;
    std::string title;
    // The logical drawing surface, in pixels; the window opens at this size.
    int canvasWidth = 0;
    int canvasHeight = 0;
    RendererChoice renderer = RendererChoice::Auto;
};

bool InitVideo(const VideoConfig &config, std::string &error);
void ShutdownVideo();
bool hasWindow();
bool isVideoUp();
// The window in pixels; the canvas size when headless.
void WindowSize(int &width, int &height);
// How many times a second the window's display refreshes; 0 when unknown or headless.
int DisplayRefreshRate();
// What draws the frames, for the log: "OpenGL (Mesa Intel(R) UHD Graphics 620)", "the
// game's software renderer (OpenGL here is llvmpipe …, a software rasteriser)".
std::string RendererDescription();

// Desktop fullscreen (the window covers its display at the display's own mode) or back to
// the window. False (and error) when the system refused; nothing happens when headless.
bool SetFullscreen(bool on, std::string &error);
bool isFullscreen();
// Presents wait for the display's refresh when on. False (and error) when the renderer
// cannot change it.
bool SetVSync(bool on, std::string &error);

// Pad buttons by position, not label, so the mapping is the same on every brand of pad.
enum class PadButton {
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    South,
    East,
    West,
    North,
    Start,
    Back,
    Other
};

enum class EventType {
    Quit,
    // code: the key (KeyCodes.h); down. Auto-repeats are left out.
    Key,
    // text: UTF-8 typed.
    Text,
    // x, y: the mouse on the canvas.
    PointerMove,
    // code: 0 left, 1 right, 2 middle; down; x, y.
    PointerButton,
    // x, y: wheel steps (y positive away from the user).
    Wheel,
    // code: a small finger id (0, 1, ...; reused once lifted); phase; x, y: 0..1 across the
    // canvas.
    Finger,
    // code: the pad; button; down.
    PadButton,
    // code: the pad; text: its name.
    PadConnected,
    // code: the pad.
    PadDisconnected,
    // down: true when the window gained the focus, false when it lost it.
    Focus,
    // x, y: the new window size in pixels.
    Resize,
};

enum class FingerPhase { Down, Move, Up };

struct Event {
    EventType type = EventType::Quit;
    // When the event was made as far as the platform can tell, in nanoseconds of
    // PlatformClock's counter: on X11 a key's or button's own time on the X server, mapped
    // onto the counter; elsewhere when it came out of SDL's queue, less its wait there.
    int64_t timeNs = 0;
    int code = 0;
    bool down = false;
    float x = 0.0f;
    float y = 0.0f;
    FingerPhase phase = FingerPhase::Down;
    PadButton button = PadButton::Other;
    std::string text;
};

// Appends every pending event, oldest first, each stamped as it is taken from the system.
void PollEvents(std::vector<Event> &events);

// Before the render hooks: clears the frame to black.
void BeginDraw();
// After them: shows the frame (nothing to show when headless).
void Present();

} // namespace Engine::Platform
