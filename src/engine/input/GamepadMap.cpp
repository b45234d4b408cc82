// Gamepad buttons held per pad, fed to the key state as key codes.
#include "engine/input/GamepadMap.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <array>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace Engine {

namespace {

// (pad, key) pairs held now.
std::set<std::pair<int, int>> &Held() {
    static std::set<std::pair<int, int>> held;
    return held;
}

// The key each held (pad, button) pressed, so that its release lets go of that key even
// when the menu mode changed in between.
std::map<std::pair<int, int>, int> &Pressed() {
    static std::map<std::pair<int, int>, int> pressed;
    return pressed;
}

bool &MenuMode() {
    static bool on = false;
    return on;
}

// Other sizes the table, so a button numbered above it would index past the end of PlayKeys().
constexpr std::size_t kButtons = static_cast<std::size_t>(GamepadButton::Other) + 1;

// The key of each button in play; kUnset: the fixed mapping.
constexpr int kUnset = -1;
// The lambda fills the table before its first use, because a zero left in an entry would differ
// from kUnset and count as a key the game had set.
std::array<int, kButtons> &PlayKeys() {
    static std::array<int, kButtons> keys = [] {
        std::array<int, kButtons> a{};
        a.fill(kUnset);
        return a;
    }();
    return keys;
}

// The pad's own entry is skipped, since Button asks this while that entry is already in Held().
bool AnyOtherHolds(int pad, int key) {
    for (const auto &[p, k] : Held()) {
        if (k == key && p != pad) {
            return true;
        }
    }
    return false;
}

} // namespace

// Menu meanings of South and East win, then the play key outside menus, then the fixed mapping.
// South, for example, gives Return in menus and S in play until SetPlayKey changes it.
int GamepadMap::KeyFor(GamepadButton button, bool menuButtons) {
    if (menuButtons && button == GamepadButton::South) {
        return KeyCode::Return;
    }
    if (menuButtons && button == GamepadButton::East) {
        return KeyCode::Escape;
    }
    if (!menuButtons) {
        const int key = PlayKeys()[static_cast<std::size_t>(button)];
        // KeyCode::None set by the game is returned as it is and silences the button, whereas
        // kUnset falls through to the fixed mapping.
        if (key != kUnset) {
            return key;
        }
    }
    return KeyFor(button);
}

void GamepadMap::SetPlayKey(GamepadButton button, int key) {
    if (button == GamepadButton::Start || button == GamepadButton::Back ||
        button == GamepadButton::Other) {
        return;
    }
    PlayKeys()[static_cast<std::size_t>(button)] = key;
}

void GamepadMap::ResetPlayKeys() {
    PlayKeys().fill(kUnset);
}

void GamepadMap::SetMenuButtons(bool on) {
    MenuMode() = on;
}

bool GamepadMap::menuButtons() {
    return MenuMode();
}

int GamepadMap::KeyFor(GamepadButton button) {
    switch (button) {
    case GamepadButton::DpadUp:
        return KeyCode::UpArrow;
    case GamepadButton::DpadDown:
        return KeyCode::DownArrow;
    case GamepadButton::DpadLeft:
        return KeyCode::LeftArrow;
    case GamepadButton::DpadRight:
        return KeyCode::RightArrow;
    case GamepadButton::West:
        return KeyCode::A;
    case GamepadButton::South:
        return KeyCode::S;
    case GamepadButton::North:
        return KeyCode::W;
    case GamepadButton::East:
        return KeyCode::D;
    case GamepadButton::Start:
        return KeyCode::Return;
    case GamepadButton::Back:
        return KeyCode::Escape;
    case GamepadButton::Other:
        return KeyCode::None;
    }
    return KeyCode::None;
}

void GamepadMap::Button(int pad, GamepadButton button, bool down) {
    Button(pad, button, down, Input::clockNanoseconds());
}

void GamepadMap::Button(int pad, GamepadButton button, bool down, int64_t timeNs) {
    // The button itself is reported before any mapping, so pad events also carry buttons that give
    // no key.
    Input::QueuePadButton(pad, button, down, timeNs);
    const auto which = std::make_pair(pad, static_cast<int>(button));
    int key = KeyFor(button, MenuMode());
    // A release looks up the key noted at the press. South pressed in play gives S; if a menu
    // opens before it is let go, the current mapping says Return, but S is what gets released.
    if (!down) {
        auto it = Pressed().find(which);
        if (it != Pressed().end()) {
            key = it->second;
            Pressed().erase(it);
        }
    }
    if (key == KeyCode::None) {
        return;
    }
    auto entry = std::make_pair(pad, key);
    if (down) {
        // insert reports false when this pad already holds the key, and then no second press is
        // queued.
        if (Held().insert(entry).second) {
            Pressed()[which] = key;
            // Only the first pad to hold a key and the last to let go reach the key state. With
            // pads 0 and 1 both on S, the press of 0 and the later release of 1 are queued, and
            // nothing in between.
            if (!AnyOtherHolds(pad, key)) {
                Input::QueueKey(key, true, timeNs, pad);
            }
        }
    } else if (Held().erase(entry) != 0 && !AnyOtherHolds(pad, key)) {
        Input::QueueKey(key, false, timeNs, pad);
    }
}

void GamepadMap::ReleaseAll(int pad) {
    ReleaseAll(pad, Input::clockNanoseconds());
}

void GamepadMap::ReleaseAll(int pad, int64_t timeNs) {
    // The noted presses go first, so a button let go after this finds neither a noted key nor a
    // held entry and queues no second key release.
    for (auto it = Pressed().begin(); it != Pressed().end();) {
        it = pad < 0 || it->first.first == pad ? Pressed().erase(it) : std::next(it);
    }
    // The loop walks a copy because it erases from Held(). As the real set shrinks, a key held by
    // two pads is released once, when its last holder is erased.
    std::set<std::pair<int, int>> copy = Held();
    for (const auto &[p, k] : copy) {
        if (pad < 0 || p == pad) {
            Held().erase({p, k});
            if (!AnyOtherHolds(p, k)) {
                Input::QueueKey(k, false, timeNs, p);
            }
        }
    }
}

} // namespace Engine
