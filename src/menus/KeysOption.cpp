/*
 * Runs the rebinding grid as a small state machine: listening_ is -1 while the player moves about,
 * or the slot that waits for a press. Listen enters the waiting state; Cancel, Take and TakePad
 * leave it, though a press that cannot play a lane keeps it waiting. An accepted press goes into a
 * copy of the current bindings, which is applied and saved at once, and Show then redraws from the
 * live ones. The static capturing_ and endedFrame_ mirror the state, so TakesKeys can answer
 * without a panel at hand.
 */
#include "menus/KeysOption.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/OptionsMenu.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;
using Engine::Input;

namespace {
const char *const kLaneNames[4] = {"Left", "Down", "Up", "Right"};
constexpr Engine::Color kSelected{0.55f, 0.42f, 0.18f, 1.0f};
constexpr Engine::Color kWaiting{0.75f, 0.22f, 0.26f, 1.0f};

std::string SlotName(int slot) {
    if (slot >= KeysOption::kPadSlotBase) {
        const int pad = slot - KeysOption::kPadSlotBase;
        // Slot 14 is pad slot 6: 6 % 4 names the lane "Up", and 6 is not below 4, so it is the
        // second pad button.
        return std::string(kLaneNames[pad % 4]) + (pad < 4 ? " (pad)" : " (second pad button)");
    }
    return std::string(kLaneNames[slot % 4]) + (slot < 4 ? " (primary)" : " (secondary)");
}

bool IsPadSlot(int slot) {
    return slot >= KeysOption::kPadSlotBase;
}
} // namespace

bool KeysOption::TakesKeys() {
    // capturing_ is already false while the press that ended the rebinding still counts as down.
    // Without the frame test, an Escape that cancels could also act on whoever asks here later in
    // the same frame.
    return capturing_ || endedFrame_ == Engine::Time::frameCount;
}

void KeysOption::OnEnable() {
    // Update skips this frame, so a Return that opened the panel does not also choose the first
    // cell.
    openedFrame_ = Engine::Time::frameCount;
    listening_ = -1;
    row_ = 0;
    column_ = 0;
    if (status != nullptr) {
        status->text = "Return or a tap on a key to change it";
    }
    Show();
}

void KeysOption::OnDisable() {
    // Hiding the panel must end a waiting rebinding: capturing_ is static and would otherwise stay
    // true, and TakesKeys with it.
    if (listening_ >= 0) {
        Cancel();
    }
}

void KeysOption::Show() {
    const KeyBindings current = KeyBindings::Current();
    for (int slot = 0; slot < KeyBindings::kSlots; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        if (Engine::Text *t = keyTexts[s]) {
            t->text = listening_ == slot ? "press a key" : KeyBindings::KeyName(current.keys[s]);
        }
        if (Engine::Image *plate = keyPlates[s]) {
            // Keys fill columns 0 and 1 from top to bottom: slot 6 is row 2, column 1.
            const bool selected = row_ == slot % 4 && column_ == slot / 4;
            // Waiting is tested first because Listen also selects the slot it waits for; the other
            // order would hide the waiting colour.
            plate->color = listening_ == slot ? kWaiting
                           : selected         ? kSelected
                                              : MenuWidgets::kPlate;
        }
    }
    for (int pad = 0; pad < KeyBindings::kPadSlots; ++pad) {
        const auto p = static_cast<std::size_t>(pad);
        const int slot = kPadSlotBase + pad;
        if (Engine::Text *t = padTexts[p]) {
            t->text = listening_ == slot ? "press a button" : KeyBindings::PadName(current.pads[p]);
        }
        if (Engine::Image *plate = padPlates[p]) {
            const bool selected = row_ == pad % 4 && column_ == 2 + pad / 4;
            plate->color = listening_ == slot ? kWaiting
                           : selected         ? kSelected
                                              : MenuWidgets::kPlate;
        }
    }
    if (resetPlate != nullptr) {
        resetPlate->color = row_ == kResetRow ? kSelected : MenuWidgets::kPlate;
    }
    if (donePlate != nullptr) {
        donePlate->color = row_ == kDoneRow ? kSelected : MenuWidgets::kPlate;
    }
}

void KeysOption::Listen(int slot) {
    if (slot < 0 || slot >= kPadSlotBase + KeyBindings::kPadSlots) {
        return;
    }
    listening_ = slot;
    capturing_ = true;
    // The selection follows the slot, so after a tap the arrow keys go on from there. The
    // remainder serves pad slots too, as kPadSlotBase is a multiple of 4: slot 13 gives row 1 and
    // column 2 + 5 / 4 = 3.
    row_ = slot % 4;
    column_ = IsPadSlot(slot) ? 2 + (slot - kPadSlotBase) / 4 : slot / 4;
    if (status != nullptr) {
        status->text = (IsPadSlot(slot) ? "Press the pad button for " : "Press the new key for ") +
                       SlotName(slot) + " (Escape cancels)";
    }
    OptionsMenu::PlayScrollSound();
    Show();
}

void KeysOption::Cancel() {
    // Logged before listening_ is cleared, since SlotName needs the slot.
    Engine::Log::Info("keys: rebinding of " + SlotName(listening_) + " cancelled");
    listening_ = -1;
    capturing_ = false;
    endedFrame_ = Engine::Time::frameCount;
    if (status != nullptr) {
        status->text = "Cancelled: the key stays as it was";
    }
    Show();
}

void KeysOption::Take(int key) {
    const int slot = listening_;
    if (!KeyBindings::Bindable(key)) {
        // The rebinding keeps waiting for a key that can play a lane.
        if (status != nullptr) {
            status->text = KeyBindings::KeyName(key) + " cannot play a lane; press another key";
        }
        return;
    }
    KeyBindings b = KeyBindings::Current();
    // Read before Bind overwrites it; the message below names it as the key the other slot took.
    const int old = b.keys[static_cast<std::size_t>(slot)];
    const int other = b.Bind(slot, key);
    b.Apply();
    b.Save();
    listening_ = -1;
    capturing_ = false;
    endedFrame_ = Engine::Time::frameCount;
    std::string line = SlotName(slot) + " is now " + KeyBindings::KeyName(key);
    // Binding Left (primary) to A from the defaults gives "Left (primary) is now A; Left
    // (secondary) took Left arrow". With no swap, other is -1 and only the first half is shown.
    if (other >= 0) {
        line += "; " + SlotName(other) + " took " + KeyBindings::KeyName(old);
    }
    Engine::Log::Info("keys: " + line);
    if (status != nullptr) {
        status->text = line;
    }
    OptionsMenu::PlayScrollSound();
    Show();
}

void KeysOption::TakePad(Engine::GamepadButton button) {
    const int slot = listening_;
    if (!KeyBindings::PadBindable(button)) {
        if (status != nullptr) {
            status->text = KeyBindings::PadName(button) + " cannot play a lane; press another";
        }
        return;
    }
    KeyBindings b = KeyBindings::Current();
    const int pad = slot - kPadSlotBase;
    const Engine::GamepadButton old = b.pads[static_cast<std::size_t>(pad)];
    const int other = b.BindPad(pad, button);
    b.Apply();
    b.Save();
    listening_ = -1;
    capturing_ = false;
    endedFrame_ = Engine::Time::frameCount;
    std::string line = SlotName(slot) + " is now " + KeyBindings::PadName(button);
    if (other >= 0) {
        // BindPad counts pad slots from 0, so the base is added back before naming: 4 becomes 12,
        // "Left (second pad button)".
        line += "; " + SlotName(kPadSlotBase + other) + " took " + KeyBindings::PadName(old);
    }
    Engine::Log::Info("keys: " + line);
    if (status != nullptr) {
        status->text = line;
    }
    OptionsMenu::PlayScrollSound();
    Show();
}

void KeysOption::ResetToDefaults() {
    // A fresh value already holds the default keys and pad buttons, so both kinds are reset
    // together.
    KeyBindings defaults;
    defaults.Apply();
    defaults.Save();
    Engine::Log::Info("keys: reset to defaults");
    if (status != nullptr) {
        status->text = "Every key is back to its default";
    }
    OptionsMenu::PlayScrollSound();
    Show();
}

void KeysOption::Close() {
    gameObject().SetActive(false);
}

void KeysOption::Update() {
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    if (listening_ >= 0 && IsPadSlot(listening_)) {
        // The pad's button first: in menus its B is also an Escape.
        for (const Engine::PadEvent &e : Input::GetPadEvents()) {
            if (e.down) {
                TakePad(e.button);
                // One press a frame: an accepted button sets listening_ to -1, and a second
                // TakePad would then index the pads with a negative slot.
                return;
            }
        }
        if (Input::GetKeyDown(Key::Escape)) {
            Cancel();
        }
        return;
    }
    if (listening_ >= 0) {
        // Tested before the scan below, where Take would merely refuse Escape and go on waiting.
        if (Input::GetKeyDown(Key::Escape)) {
            Cancel();
            return;
        }
        // Of several keys pressed in one frame the lowest code wins. Returning after Take also
        // keeps a newly bound arrow key from moving the selection in this frame.
        for (int code = 1; code < Key::Count; ++code) {
            if (Input::GetKeyDown(code)) {
                Take(code);
                return;
            }
        }
        return;
    }
    // Row and column as one number (row 2, column 3 is 11), so Up and Down pressed together cancel
    // out without a sound or a redraw.
    const int before = row_ * kColumns + column_;
    if (Input::GetKeyDown(Key::UpArrow)) {
        row_ = row_ == 0 ? kRows - 1 : row_ - 1;
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        row_ = row_ == kRows - 1 ? 0 : row_ + 1;
    }
    if (Input::GetKeyDown(Key::LeftArrow)) {
        // Adding kColumns first keeps the remainder from going negative: from column 0, (0 + 3) %
        // 4 wraps to 3.
        column_ = (column_ + kColumns - 1) % kColumns;
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        column_ = (column_ + 1) % kColumns;
    }
    if (row_ * kColumns + column_ != before) {
        OptionsMenu::PlayScrollSound();
        Show();
    }
    if (Input::GetKeyDown(Key::Return)) {
        if (row_ < 4) {
            // Listening starts after the capture branches above have been passed, so this Return
            // is not taken as the new key. Row 2, column 3 gives 8 + 2 + 4 = 14.
            Listen(column_ < 2 ? row_ + 4 * column_ : kPadSlotBase + row_ + 4 * (column_ - 2));
        } else if (row_ == kResetRow) {
            ResetToDefaults();
        } else {
            Close();
        }
    }
}

} // namespace Marrowbeat
