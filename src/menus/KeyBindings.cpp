#include "menus/KeyBindings.h"

#include "core/SettingRead.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/Player.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;

const std::array<const char *, KeyBindings::kSlots> KeyBindings::kKeys = {
    "left", "down", "up", "right", "secLeft", "secDown", "secUp", "secRight"};
const std::array<int, KeyBindings::kSlots> KeyBindings::kDefaults = {
    Key::LeftArrow, Key::DownArrow, Key::UpArrow, Key::RightArrow, Key::A, Key::S, Key::W, Key::D};

namespace {
std::array<int *, KeyBindings::kSlots> PlayerKeys() {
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
        if (!Bindable(key)) {
            Engine::Log::Warning(std::string("setting \"") + kKeys[s] + "\" holds " + KeyName(key) +
                                 ", which cannot play a lane; using " + KeyName(kDefaults[s]));
            b.keys[s] = kDefaults[s];
        } else {
            b.keys[s] = key;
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
    return b;
}

void KeyBindings::Save() const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Engine::SettingsStore::SetInt(kKeys[i], keys[i]);
    }
    Engine::SettingsStore::Save();
}

void KeyBindings::Apply() const {
    const auto p = PlayerKeys();
    for (std::size_t i = 0; i < p.size(); ++i) {
        *p[i] = keys[i];
    }
}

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
        if (i != slot && keys[static_cast<std::size_t>(i)] == key) {
            other = i;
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
        name += std::to_string(key - Key::F1 + 1);
        return name;
    }
    if (key >= Key::Keypad0 && key <= Key::Keypad9) {
        return "Keypad " + std::to_string(key - Key::Keypad0);
    }
    if (key >= Key::A && key <= Key::Z) {
        return std::string(1, static_cast<char>(key - Key::A + 'A'));
    }
    if (key > Key::Space && key < 127) {
        return std::string(1, static_cast<char>(key));
    }
    return "Key " + std::to_string(key);
}

std::string KeyBindings::PadButtons(int lane) const {
    using Engine::GamepadButton;
    struct PadName {
        GamepadButton button;
        const char *name;
    };
    static const PadName kPad[] = {
        {GamepadButton::DpadLeft, "D-pad Left"}, {GamepadButton::DpadDown, "D-pad Down"},
        {GamepadButton::DpadUp, "D-pad Up"},     {GamepadButton::DpadRight, "D-pad Right"},
        {GamepadButton::West, "X (left)"},       {GamepadButton::South, "A (bottom)"},
        {GamepadButton::North, "Y (top)"},       {GamepadButton::East, "B (right)"}};
    if (lane < 0 || lane > 3) {
        return "-";
    }
    const int primary = keys[static_cast<std::size_t>(lane)];
    const int secondary = keys[static_cast<std::size_t>(lane + 4)];
    std::string out;
    for (const PadName &p : kPad) {
        const int sent = Engine::GamepadMap::KeyFor(p.button);
        if (sent == primary || sent == secondary) {
            out += (out.empty() ? "" : ", ") + std::string(p.name);
        }
    }
    return out.empty() ? "-" : out;
}

} // namespace Marrowbeat
