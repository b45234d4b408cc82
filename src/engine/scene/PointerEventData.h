// What a pointer callback learns about the pointer (the mouse or one finger).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

class GameObject;

// Pointer id of the mouse; fingers use their own ids (0, 1, ...).
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
    int pointerId = kMousePointerId;
    // Screen pixels of the 1280x720 logical screen, origin at the top-left, y down.
    Vec2 position;
    // Movement since the previous event of this pointer.
    Vec2 delta;
    // Where the current press started.
    Vec2 pressPosition;
    // Mouse button: 0 left, 1 right, 2 middle; fingers report 0.
    int button = 0;
    // The object under the pointer and the object pressed; valid during the callback only.
    GameObject *pointerEnter = nullptr;
    GameObject *pointerPress = nullptr;
    bool dragging = false;
    // The moment of the event on the engine clock (ns), as the platform or an input script
    // stamped it: a press keeps its own moment however late in the frame it is handled.
    int64_t timeNs = 0;
};

} // namespace Engine
