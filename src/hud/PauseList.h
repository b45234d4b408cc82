// The pause list's selection and scroll: how far the list's top padding moves per step.
#pragma once

#include <array>

namespace Marrowbeat {

class PauseList final {
public:
    // Scroll operations: one entry up, one down, wrapped first-to-last, wrapped last-to-first.
    enum Operation : int { Up = 0, Down = 1, WrapToLast = 2, WrapToFirst = 3 };

    static constexpr int kSteps = 26;
    static constexpr float kStepPadding = 8.0f;

    // Change of the top padding on each of the 26 steps of one scroll.
    static float PaddingStep(int operation, int lenght);

    // The scrolls a frame starts: at most two (a move, then a wrap).
    struct Scrolls {
        std::array<int, 2> ops{};
        int count = 0;
    };
    // Applies the Up/Down presses of one frame to the selection, as the pause screen does.
    static Scrolls Select(int &selectedItem, bool upPressed, bool downPressed, int lenght);

    // Whether an entry whose top edge is `top` below the top of the list's window (the top
    // padding plus the entries above it) lies wholly inside the window, and so is drawn:
    // the list has no mask, and an entry scrolled out would sit over the title or the HUD.
    static bool Inside(float top, float entryHeight, float windowHeight);
};

} // namespace Marrowbeat
