// Gamepad buttons onto the game's key codes, with a press count per key.
#pragma once

#include "engine/platform/Platform.h"

#include <cstdint>

namespace Engine {

// Positions, not labels, so the mapping is the same on every brand of pad (DpadUp, DpadDown,
// DpadLeft, DpadRight, South, East, West, North, Start, Back, Other).
using GamepadButton = Platform::PadButton;

// The d-pad gives the arrows. The four face buttons sit like the A S W D keys of the
// lanes: West (X on an Xbox pad) is a, South (A) is s, North (Y) is w, East (B) is d.
// Start is Return and Back is Escape. In menus (SetMenuButtons(true)) South confirms
// (Return) and East goes back (Escape), as on every pad-driven menu.
// In play the game may give each button a key of its own (SetPlayKey: the lane it plays,
// rebound apart from the keyboard's keys); Start and Back keep Return and Escape.
class GamepadMap final {
public:
    GamepadMap() = delete;

    // The mapping above, whatever the game set for play.
    static int KeyFor(GamepadButton button);
    // The key a button gives in menus or in play.
    static int KeyFor(GamepadButton button, bool menuButtons);
    // The key a button gives in play from now on (KeyCode::None: nothing); Start and Back
    // cannot be changed. ResetPlayKeys brings back the mapping above.
    static void SetPlayKey(GamepadButton button, int key);
    static void ResetPlayKeys();
    // Menus on or off; a button held across the change releases the key it pressed.
    static void SetMenuButtons(bool on);
    static bool menuButtons();
    // pad identifies the controller, so two pads holding one key release it in turn. timeNs
    // stamps the press on the engine clock (Input::clockNanoseconds); without it, now.
    static void Button(int pad, GamepadButton button, bool down);
    static void Button(int pad, GamepadButton button, bool down, int64_t timeNs);
    // Releases what the pad holds (-1: every pad).
    static void ReleaseAll(int pad);
    static void ReleaseAll(int pad, int64_t timeNs);
};

} // namespace Engine
