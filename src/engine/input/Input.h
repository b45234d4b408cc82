// Per-frame input state: keys, mouse, wheel, fingers and typed text.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

#include <string>

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    // Screen pixels of the logical screen, origin top-left, y down.
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// "Down" and "Up" are true during the one frame in which the change happened; a press
// and release inside one frame report both. Key codes are those of KeyCode.h.
class Input final {
public:
    Input() = delete;

    static bool GetKeyDown(int code);
    static bool GetKey(int code);
    static bool GetKeyUp(int code);
    static bool anyKeyDown();
    static bool anyKey();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Logical screen pixels, origin top-left, y down.
    static Vec2 mousePosition();
    // Wheel movement this frame (y positive away from the user).
    static Vec2 mouseScrollDelta();

    static int touchCount();
    static Touch GetTouch(int index);

    // Text typed this frame (UTF-8), for text fields.
    static const std::string &inputString();

    // --- fed by the platform layer and by input scripts ------------------------------
    // Each is applied to the state of the frame being built; see InputState.h.
    static void QueueKey(int code, bool down);
    static void QueueMouseButton(int button, bool down, Vec2 position);
    static void QueueMouseMove(Vec2 position);
    static void QueueWheel(Vec2 delta);
    static void QueueFinger(int fingerId, TouchPhase phase, Vec2 position);
    static void QueueText(const std::string &utf8);
    // Releases everything held (focus lost, scene of tests torn down).
    static void ReleaseAll();
    // Clears the state completely (engine start and shutdown).
    static void ResetAll();
};

} // namespace Engine
