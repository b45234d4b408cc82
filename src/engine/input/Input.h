// Per-frame input state: keys, mouse, wheel, fingers and typed text.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/KeyCode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    // Screen pixels of the logical screen, origin top-left, y down.
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// A key going down or up, as it arrived. Time stamps are nanoseconds on the engine clock's
// time line (Clock): taken by the platform when it first saw the event, so a press keeps its
// own moment however late in the frame it is read.
struct KeyEvent {
    int code = 0;
    bool down = false;
    int64_t timeNs = 0;
    // The pad whose button this key stands for; -1 for the keyboard and input scripts.
    int pad = -1;
};

// A pad button as it arrived (whether or not it maps to a key).
struct PadEvent {
    int pad = 0;
    GamepadButton button = GamepadButton::Other;
    bool down = false;
    int64_t timeNs = 0;
};

// "Down" and "Up" are true during the one frame in which the change happened; a press
// and release inside one frame report both. Key codes are those of KeyCode.h.
class Input final {
public:
    Input() = delete;

    static bool GetKeyDown(int code);
    static bool GetKey(int code);
    static bool GetKeyUp(int code);
    // Held now, or pressed at any time during this frame: a tap shorter than a frame
    // (xdotool key ctrl+z lets go of Ctrl before the frame reads it) still holds a
    // modifier for the keys pressed with it.
    static bool GetKeyThisFrame(int code);
    static bool anyKeyDown();
    static bool anyKey();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Where the button last went down (logical screen pixels): a press and a move in the same
    // frame leave mousePosition where the move ended, and the press belongs to this point.
    static Vec2 mousePressPosition(int button);
    // Logical screen pixels, origin top-left, y down.
    static Vec2 mousePosition();
    // Wheel movement this frame (y positive away from the user).
    static Vec2 mouseScrollDelta();

    static int touchCount();
    static Touch GetTouch(int index);

    // Text typed this frame (UTF-8), for text fields.
    static const std::string &inputString();

    // This frame's key changes in arrival order: every press and release that GetKeyDown and
    // GetKeyUp report (keyboard, pads through GamepadMap, scripts), each with its stamp.
    static const std::vector<KeyEvent> &GetKeyEvents();
    // This frame's pad buttons in arrival order.
    static const std::vector<PadEvent> &GetPadEvents();
    // The engine clock now, in the unit of the stamps.
    static int64_t clockNanoseconds();

    // --- fed by the platform layer and by input scripts ------------------------------
    // Each is applied to the state of the frame being built; see InputState.h. Without a
    // time stamp, an event is stamped now (Input::clockNanoseconds()).
    // Keys the application takes for itself before the game sees them (F11, Alt+Enter):
    // the filter returns false for a keyboard key that must not reach the game.
    using KeyFilter = bool (*)(int code, bool down);
    static void SetKeyFilter(KeyFilter filter);
    // While a capture is set, something shown over the game (a web page) has the keyboard:
    // every key press (keyboard, pads, scripts) goes to the capture instead of the game, and
    // pad buttons and typed text are dropped. Keys held from before still come up for the
    // game when let go. Called at the input step of a frame; an empty function gives the
    // keyboard back.
    using KeyCapture = std::function<void(int code)>;
    static void SetKeyCapture(KeyCapture capture);
    static bool keyCaptured();
    static void QueueKey(int code, bool down);
    static void QueueKey(int code, bool down, int64_t timeNs, int pad = -1);
    static void QueuePadButton(int pad, GamepadButton button, bool down, int64_t timeNs);
    static void QueueMouseButton(int button, bool down, Vec2 position);
    static void QueueMouseButton(int button, bool down, Vec2 position, int64_t timeNs);
    static void QueueMouseMove(Vec2 position);
    static void QueueMouseMove(Vec2 position, int64_t timeNs);
    static void QueueWheel(Vec2 delta);
    static void QueueFinger(int fingerId, TouchPhase phase, Vec2 position);
    static void QueueFinger(int fingerId, TouchPhase phase, Vec2 position, int64_t timeNs);
    static void QueueText(const std::string &utf8);
    // Releases everything held (focus lost, scene of tests torn down).
    static void ReleaseAll();
    static void ReleaseAll(int64_t timeNs);
    // Clears the state completely (engine start and shutdown).
    static void ResetAll();
};

} // namespace Engine
