/*
 * Works out how the pause selection moves and how far the list's top padding shifts for each move,
 * without touching any screen object itself.
 */
#include "hud/PauseList.h"

namespace Marrowbeat {

float PauseList::PaddingStep(int operation, int lenght) {
    switch (operation) {
    case Up:
        return kStepPadding;
    case Down:
        return -kStepPadding;
    case WrapToLast:
        return -kStepPadding * static_cast<float>(lenght);
    case WrapToFirst:
        return kStepPadding * static_cast<float>(lenght);
    default:
        return 0.0f;
    }
}

PauseList::Scrolls PauseList::Select(int &selectedItem, bool upPressed, bool downPressed,
                                     int lenght) {
    Scrolls s;
    auto add = [&s](int op) {
        if (s.count < static_cast<int>(s.ops.size())) {
            s.ops[static_cast<std::size_t>(s.count++)] = op;
        }
    };
    if (upPressed) {
        --selectedItem;
        add(Up);
    }
    if (downPressed) {
        ++selectedItem;
        add(Down);
    }
    // With three entries, Down on the last takes 2 to 3 and back to 0. Down scrolls -8 a step and
    // the wrap +24, so 26 steps add 416, the height of two moves back up.
    if (selectedItem > lenght - 1) {
        selectedItem = 0;
        add(WrapToFirst);
    }
    if (selectedItem < 0) {
        selectedItem = lenght - 1;
        add(WrapToLast);
    }
    return s;
}

bool PauseList::Inside(float top, float entryHeight, float windowHeight) {
    return top >= 0.0f && top + entryHeight <= windowHeight;
}

} // namespace Marrowbeat
