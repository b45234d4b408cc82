/*
 * Moves the lane bindings between three places: the settings store, the live input state and a
 * KeyBindings value that callers edit. Load builds a value from the store and replaces what cannot
 * play a lane; Current copies what is in use; Bind and BindPad change only the value. A change
 * reaches the game through Apply and the store through Save, so a rebinding needs both. The live
 * keys sit in Player's static fields and the live pad buttons in AppliedPads, both indexed by
 * slot.
 */
#include "menus/KeyBindings.h"

#include "core/SettingRead.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/Player.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;

// The index is the slot, so kKeys, kDefaults and PlayerKeys must keep one order: entry 5 is
// "secDown", Key::S and Player::secDownArrowKey. These strings are also the stored setting names;
// renaming one would leave a player's saved key unread.
const std::array<const char *, KeyBindings::kSlots> KeyBindings::kKeys = {
    "left", "down", "up", "right", "secLeft", "secDown", "secUp", "secRight"};
const std::array<int, KeyBindings::kSlots> KeyBindings::kDefaults = {
    Key::LeftArrow, Key::DownArrow, Key::UpArrow, Key::RightArrow, Key::A, Key::S, Key::W, Key::D};

using Engine::GamepadButton;

const std::array<const char *, KeyBindings::kPadSlots> KeyBindings::kPadKeys = {
    "padLeft",    "padDown",    "padUp",    "padRight",
    "padSecLeft", "padSecDown", "padSecUp", "padSecRight"};
// Doubles as the list of buttons that may play a lane: PadBindable searches it and Apply clears
// its buttons one by one. A button left out here could be neither bound nor cleared.
const std::array<GamepadButton, KeyBindings::kPadSlots> KeyBindings::kPadDefaults = {
    GamepadButton::DpadLeft,  GamepadButton::DpadDown, GamepadButton::DpadUp,
    GamepadButton::DpadRight, GamepadButton::West,     GamepadButton::South,
    GamepadButton::North,     GamepadButton::East};

namespace {
// The pad buttons the player has now (the keys live in Player).
std::array<GamepadButton, KeyBindings::kPadSlots> &AppliedPads() {
    // Starts from the defaults on the first call and keeps its value afterwards, so Current has
    // usable buttons even before any Apply.
    static std::array<GamepadButton, KeyBindings::kPadSlots> pads = KeyBindings::kPadDefaults;
    return pads;
}

std::array<int *, KeyBindings::kSlots> PlayerKeys() {
    // Pointers, so that Current reads and Apply writes the same Player fields through one slot
    // order.
    return {&Player::leftArrowKey,  &Player::downArrowKey,    &Player::upArrowKey,
            &Player::rightArrowKey, &Player::secLeftArrowKey, &Player::secDownArrowKey,
            &Player::secUpArrowKey, &Player::secRightArrowKey};
}
} // namespace

KeyBindings KeyBindings::Load() {
    KeyBindings b;
    for (int i = 0; i < kSlots; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const int key = SettingRead::Int(kKeys[s], kDefaults[s], 1, Key::Count - 1);
        // The numeric range alone would let Return, Escape and F11 through, so Bindable is asked
        // as well.
        if (!Bindable(key)) {
            Engine::Log::Warning(std::string("setting \"") + kKeys[s] + "\" holds " + KeyName(key) +
                                 ", which cannot play a lane; using " + KeyName(kDefaults[s]));
            b.keys[s] = kDefaults[s];
        } else {
            b.keys[s] = key;
        }
    }
    for (int i = 0; i < kPadSlots; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const int stored = SettingRead::Int(kPadKeys[s], static_cast<int>(kPadDefaults[s]), 0,
                                            static_cast<int>(GamepadButton::Other));
        const auto button = static_cast<GamepadButton>(stored);
        // Being a GamepadButton is not enough: a stored Start, Back or Other is replaced by the
        // slot's default here.
        if (!PadBindable(button)) {
            Engine::Log::Warning(std::string("setting \"") + kPadKeys[s] + "\" holds " +
                                 PadName(button) + ", which cannot play a lane; using " +
                                 PadName(kPadDefaults[s]));
            b.pads[s] = kPadDefaults[s];
        } else {
            b.pads[s] = button;
        }
    }
    return b;
}

KeyBindings KeyBindings::Current() {
    KeyBindings b;
    const auto p = PlayerKeys();
    for (std::size_t i = 0; i < p.size(); ++i) {
        b.keys[i] = *p[i];
    }
    b.pads = AppliedPads();
    return b;
}

void KeyBindings::Save() const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Engine::SettingsStore::SetInt(kKeys[i], keys[i]);
    }
    for (std::size_t i = 0; i < pads.size(); ++i) {
        Engine::SettingsStore::SetInt(kPadKeys[i], static_cast<int>(pads[i]));
    }
    Engine::SettingsStore::Save();
}

void KeyBindings::Apply() const {
    const auto p = PlayerKeys();
    for (std::size_t i = 0; i < p.size(); ++i) {
        *p[i] = keys[i];
    }
    AppliedPads() = pads;
    // In a song a lane's button sends the lane's primary key, whatever key that is now;
    // a button of no lane sends nothing.
    for (const GamepadButton button : kPadDefaults) {
        // Clearing comes before setting, or it would wipe the new assignments. As every bindable
        // button is in kPadDefaults, this reaches each button that an earlier binding could have
        // used.
        Engine::GamepadMap::SetPlayKey(button, Key::None);
    }
    for (std::size_t i = 0; i < pads.size(); ++i) {
        // Slots i and i + 4 share a lane, hence i % 4: pad slot 6 sends keys[2], the primary Up
        // key. The pad thus depends on the keys too, and a change of a key alone still needs these
        // calls again.
        Engine::GamepadMap::SetPlayKey(pads[i], keys[i % 4]);
    }
}

bool KeyBindings::PadBindable(GamepadButton button) {
    for (const GamepadButton b : kPadDefaults) {
        if (b == button) {
            return true;
        }
    }
    return false;
}

int KeyBindings::BindPad(int slot, GamepadButton button) {
    if (slot < 0 || slot >= kPadSlots || !PadBindable(button)) {
        return -2;
    }
    const auto s = static_cast<std::size_t>(slot);
    int other = -1;
    for (int i = 0; i < kPadSlots; ++i) {
        if (i != slot && pads[static_cast<std::size_t>(i)] == button) {
            other = i;
            // The other slot takes the old button while pads[s] still holds it, which is why
            // pads[s] is written after the loop. From the defaults, BindPad(0, West) finds West in
            // slot 4, puts DpadLeft there and returns 4.
            pads[static_cast<std::size_t>(i)] = pads[s];
        }
    }
    pads[s] = button;
    return other;
}

std::string KeyBindings::PadName(GamepadButton button) {
    switch (button) {
    case GamepadButton::DpadLeft:
        return "D-pad Left";
    case GamepadButton::DpadDown:
        return "D-pad Down";
    case GamepadButton::DpadUp:
        return "D-pad Up";
    case GamepadButton::DpadRight:
        return "D-pad Right";
    case GamepadButton::West:
        return "X (left)";
    case GamepadButton::South:
        return "A (bottom)";
    case GamepadButton::North:
        return "Y (top)";
    case GamepadButton::East:
        return "B (right)";
    case GamepadButton::Start:
        return "Start";
    case GamepadButton::Back:
        return "Back";
    case GamepadButton::Other:
        break;
    }
    // Other and any value outside the enum end here, so a refused button still has a text for logs
    // and messages.
    return "another button";
}

// Load, Bind and the Keys panel share this one test, so a key refused while rebinding is also
// refused when read from the settings.
bool KeyBindings::Bindable(int key) {
    return key > Key::None && key < Key::Count && key != Key::Return && key != Key::Escape &&
           key != Key::F11;
}

int KeyBindings::Bind(int slot, int key) {
    if (slot < 0 || slot >= kSlots || !Bindable(key)) {
        return -2;
    }
    const auto s = static_cast<std::size_t>(slot);
    int other = -1;
    for (int i = 0; i < kSlots; ++i) {
        // The slot itself is skipped: binding it to the key it already has changes nothing and
        // returns -1.
        if (i != slot && keys[static_cast<std::size_t>(i)] == key) {
            other = i;
            // Swapping leaves neither slot without a key: from the defaults, Bind(0, Key::A) moves
            // LeftArrow to slot 4 and returns 4.
            keys[static_cast<std::size_t>(i)] = keys[s];
        }
    }
    keys[s] = key;
    return other;
}

std::string KeyBindings::KeyName(int key) {
    switch (key) {
    case Key::LeftArrow:
        return "Left arrow";
    case Key::DownArrow:
        return "Down arrow";
    case Key::UpArrow:
        return "Up arrow";
    case Key::RightArrow:
        return "Right arrow";
    case Key::Space:
        return "Space";
    case Key::Return:
        return "Return";
    case Key::Escape:
        return "Escape";
    case Key::Backspace:
        return "Backspace";
    case Key::Tab:
        return "Tab";
    case Key::Delete:
        return "Delete";
    case Key::Insert:
        return "Insert";
    case Key::Home:
        return "Home";
    case Key::End:
        return "End";
    case Key::PageUp:
        return "Page up";
    case Key::PageDown:
        return "Page down";
    case Key::LeftShift:
        return "Left Shift";
    case Key::RightShift:
        return "Right Shift";
    case Key::LeftControl:
        return "Left Ctrl";
    case Key::RightControl:
        return "Right Ctrl";
    case Key::LeftAlt:
        return "Left Alt";
    case Key::RightAlt:
        return "Right Alt";
    case Key::KeypadEnter:
        return "Keypad Enter";
    default:
        break;
    }
    if (key >= Key::F1 && key <= Key::F12) {
        // Appended, not "F" + ...: GCC 12's -Wrestrict misreads that concatenation.
        std::string name = "F";
        // Counts from F1, so the F codes must be consecutive: F3 gives 2 + 1 = 3.
        name += std::to_string(key - Key::F1 + 1);
        return name;
    }
    if (key >= Key::Keypad0 && key <= Key::Keypad9) {
        return "Keypad " + std::to_string(key - Key::Keypad0);
    }
    // Offset from 'A', so letters show as capitals whatever their codes are. This must stay ahead
    // of the plain character branch below, which shows a code as it is.
    if (key >= Key::A && key <= Key::Z) {
        return std::string(1, static_cast<char>(key - Key::A + 'A'));
    }
    // Codes between Space and 127 are taken as ASCII characters; the keys named in the switch have
    // already returned.
    if (key > Key::Space && key < 127) {
        return std::string(1, static_cast<char>(key));
    }
    return "Key " + std::to_string(key);
}

std::string KeyBindings::PadButtons(int lane) const {
    if (lane < 0 || lane > 3) {
        return "-";
    }
    // Lane 1 reads pads[1] and pads[5], by default "D-pad Down, A (bottom)".
    return PadName(pads[static_cast<std::size_t>(lane)]) + ", " +
           PadName(pads[static_cast<std::size_t>(lane + 4)]);
}

} // namespace Marrowbeat
