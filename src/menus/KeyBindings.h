// The eight lane keys: stored under "left" ... "secRight", rebound in the Keys panel.
#pragma once

#include <array>
#include <string>

namespace Marrowbeat {

// Slots 0..3 are the primary keys of lanes Left, Down, Up, Right; 4..7 the secondary ones.
struct KeyBindings {
    static constexpr int kSlots = 8;
    static const std::array<const char *, kSlots> kKeys;
    static const std::array<int, kSlots> kDefaults;

    std::array<int, kSlots> keys = kDefaults;

    // The stored keys (a missing, unreadable or unusable one takes its default, logged).
    static KeyBindings Load();
    // What the player uses now.
    static KeyBindings Current();
    // Stores every key and saves the store.
    void Save() const;
    // Gives the player these keys at once.
    void Apply() const;

    // Whether a key can play a lane: Return and Escape pause a song, F11 switches
    // fullscreen, and codes outside the numbering do nothing.
    static bool Bindable(int key);
    // Binds the slot to key. A key bound to another slot swaps: that slot takes this
    // slot's old key. Returns the other slot, -1 when there was none, or -2 when the key
    // cannot be bound (nothing changes).
    int Bind(int slot, int key);

    // A key as the panels show it: "Left arrow", "A", "Space", "F3".
    static std::string KeyName(int key);
    // The pad buttons that send one of the lane's two keys ("D-pad Left, pad X (left)"),
    // or "-" when none does.
    std::string PadButtons(int lane) const;
};

} // namespace Marrowbeat
