// The window, renderer and event pump as the engine sees them (no SDL types here).
#pragma once

#include <string>

namespace Engine::Platform {

// Headless: no window and no video driver; a software renderer draws into a 1280x720
// surface, so screenshots still work. Windowed: a resizable window, letterboxed.
bool InitVideo(bool headless, const std::string &title, std::string &error);
void ShutdownVideo();
bool hasWindow();
bool isVideoUp();

struct PollResult {
    bool quitRequested = false;
    bool focusLost = false;
    bool focusGained = false;
};
// Reads every pending platform event into the input state (keys, mouse, fingers,
// gamepads, text), and tracks window size and focus.
void PollEvents(PollResult &result);

// Before the render hooks: clears the frame to black.
void BeginDraw();
// After them: shows the frame (nothing to show when headless).
void Present();

} // namespace Engine::Platform
