// Gamepad buttons onto the game's key codes, with a press count per key.
#pragma once

namespace Engine {

// Positions, not labels, so the mapping is the same on every brand of pad.
enum class GamepadButton {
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

// The d-pad gives the arrows. The four face buttons sit like the A S W D keys of the
// lanes: West (X on an Xbox pad) is a, South (A) is s, North (Y) is w, East (B) is d.
// Start is Return and Back is Escape.
class GamepadMap final {
public:
    GamepadMap() = delete;

    static int KeyFor(GamepadButton button);
    // pad identifies the controller, so two pads holding one key release it in turn.
    static void Button(int pad, GamepadButton button, bool down);
    // Releases what the pad holds (-1: every pad).
    static void ReleaseAll(int pad);
};

} // namespace Engine
