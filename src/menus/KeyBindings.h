// The eight lane keys, stored under "left" ... "secRight", and the eight pad buttons that
// play the lanes, stored under "padLeft" ... "padSecRight": rebound in the Keys panel, each
// apart from the other (a key's rebinding leaves the pad's buttons alone).
#pragma once

#include "engine/input/GamepadMap.h"

#include <array>
#include <string>

namespace Marrowbeat {

// Slots 0..3 are the primary keys of lanes Left, Down, Up, Right; 4..7 the secondary ones.
struct KeyBindings {
    static constexpr int kSlots = 8;
    static const std::array<const char *, kSlots> kKeys;
    static const std::array<int, kSlots> kDefaults;

    std::array<int, kSlots> keys = kDefaults;

    // Pad slots as the key slots: 0..3 a button of each lane, 4..7 a second one.
    static constexpr int kPadSlots = 8;
    static const std::array<const char *, kPadSlots> kPadKeys;
    static const std::array<Engine::GamepadButton, kPadSlots> kPadDefaults;
    std::array<Engine::GamepadButton, kPadSlots> pads = kPadDefaults;

    // The stored keys (a missing, unreadable or unusable one takes its default, logged).
    static KeyBindings Load();
    // What the player uses now.
    static KeyBindings Current();
    // Stores every key and saves the store.
    void Save() const;
    // Gives the player these keys, and the pad these buttons, at once.
    void Apply() const;

    // Whether a key can play a lane: Return and Escape pause a song, F11 switches
    // fullscreen, and codes outside the numbering do nothing.
    static bool Bindable(int key);
    // Binds the slot to key. A key bound to another slot swaps: that slot takes this
    // slot's old key. Returns the other slot, -1 when there was none, or -2 when the key
    // cannot be bound (nothing changes).
    int Bind(int slot, int key);

    // Whether a pad button can play a lane: the d-pad and the four face buttons (Start
    // pauses, Back goes back).
    static bool PadBindable(Engine::GamepadButton button);
    // As Bind, for a pad slot and a button.
    int BindPad(int slot, Engine::GamepadButton button);

    // A key as the panels show it: "Left arrow", "A", "Space", "F3".
    static std::string KeyName(int key);
    // A pad button as the panels show it: "D-pad Left", "X (left)".
    static std::string PadName(Engine::GamepadButton button);
    // The lane's two pad buttons ("D-pad Left, X (left)").
    std::string PadButtons(int lane) const;
};

} // namespace Marrowbeat
