// The size of the game's screen and of the window showing it.
#pragma once

namespace Engine {

// Game drawing happens on a logical 1280x720 screen, letterboxed into the window.
class Screen final {
public:
    Screen() = delete;

    static constexpr int kLogicalWidth = 1280;
    static constexpr int kLogicalHeight = 720;

    static int width() { return kLogicalWidth; }
    static int height() { return kLogicalHeight; }
    // The window in pixels (equal to the logical size when headless).
    static int windowWidth();
    static int windowHeight();
    static void SetWindowSize(int w, int h);
};

} // namespace Engine
