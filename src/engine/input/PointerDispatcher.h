// Delivers pointer events (mouse and fingers) to UI elements: enter, exit, down, up, click, drag.
#pragma once

#include "engine/core/Math.h"

#include <cstddef>

namespace Engine {

class GameObject;
class IPointerTarget;

// Not for game code: Input queues the raw events, the frame loop dispatches them.
class PointerDispatcher final {
public:
    PointerDispatcher() = delete;

    enum class Kind { Down, Move, Up, Cancel };
    // timeNs: the moment of the event on the engine clock (0: now).
    static void Queue(int pointerId, Kind kind, Vec2 position, int button = 0, int64_t timeNs = 0);
    // Works off the queued events in order, then re-tests hover for pointers that did not
    // move (the UI under them may have).
    static void Dispatch();
    // The topmost registered target under a screen position, or nullptr.
    static GameObject *HitTest(Vec2 screenPosition);
    // True while the pointer is over a UI target.
    static bool IsPointerOverTarget(int pointerId);
    static size_t targetCount();
    static void Reset();
};

} // namespace Engine
