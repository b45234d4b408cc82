// Display settings: fullscreen, VSync, the frame-rate cap and the FPS counter, stored as
// "fullscreen", "vsync", "fpsCap" and "showFps" and applied at once.
#pragma once

#include <array>
#include <string>

namespace Marrowbeat {

struct DisplaySettings {
    // The frame-rate cap's choices; 0 is unlimited.
    static constexpr std::array<int, 5> kCaps = {60, 120, 144, 240, 0};

    bool fullscreen = false;
    bool vsync = true;
    int fpsCap = 0;
    bool showFps = false;

    static DisplaySettings &current();
    // Reads the stored values (defaults with a log line) and applies them.
    static void LoadStored();
    // Gives the application these settings and shows or hides the FPS counter.
    void Apply() const;
    void Store() const;

    // The next cap in the list of choices (direction -1 or 1); a value not in the list
    // goes to the first choice.
    static int NextCap(int cap, int direction);
    // "60", "144" or "Unlimited".
    static std::string CapLabel(int cap);
};

} // namespace Marrowbeat
