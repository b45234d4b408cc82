/*
 * Drives a four-row panel that edits the shared DisplaySettings object instead of keeping a copy.
 * Key presses go from Update through Change, while a clicked toggle enters at Set through the
 * listener added in Start. Both paths apply the new value, store it, save the settings file and
 * call Show, which redraws the widgets from the settings. The panel's own state is just the
 * highlighted row and the frame it was opened on.
 */
#include "menus/DisplayOption.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "menus/DisplaySettings.h"
#include "menus/OptionsMenu.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;

namespace {
constexpr Engine::Color kClear{0, 0, 0, 0};
} // namespace

void DisplayOption::Start() {
    for (int row = 0; row < kRows; ++row) {
        if (Engine::Toggle *t = toggles[static_cast<std::size_t>(row)].get()) {
            // The row is captured by value because the loop variable is gone by the time the
            // toggle fires.
            t->onValueChanged.AddListener([this, row](bool on) { Set(row, on); });
        }
    }
    Show();
}

void DisplayOption::OnEnable() {
    // Update skips this frame, so the key press that opened the panel does not also act on its
    // first row.
    openedFrame_ = Engine::Time::frameCount;
    row_ = 0;
    // F11 may have changed fullscreen since the panel was last up.
    DisplaySettings::current().fullscreen = Engine::Application::isFullscreen();
    Show();
}

void DisplayOption::Show() {
    const DisplaySettings &d = DisplaySettings::current();
    // The false in the third place fills the Cap slot so that the indexes match Row; the cap
    // itself is shown as text below.
    const bool values[kRows] = {d.fullscreen, d.vsync, false, d.showFps};
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (Engine::Toggle *t = toggles[r].get()) {
            // Setting the toggle silently keeps this redraw from firing the listener, which would
            // call Set and then Show again.
            t->SetIsOnWithoutNotify(values[row]);
        }
        if (plates[r] != nullptr) {
            plates[r]->color = row == row_ ? MenuWidgets::kRowHighlight : kClear;
        }
    }
    if (capText != nullptr) {
        capText->text = DisplaySettings::CapLabel(d.fpsCap);
    }
}

void DisplayOption::Set(int row, bool on) {
    DisplaySettings &d = DisplaySettings::current();
    switch (row) {
    case Fullscreen:
        d.fullscreen = on;
        break;
    case VSync:
        d.vsync = on;
        break;
    case ShowFps:
        d.showFps = on;
        break;
    default:
        return;
    }
    // The order matters: apply, read back what the window really did, then store. A refused
    // fullscreen request is thus neither saved nor left showing on the toggle.
    d.Apply();
    // A refused fullscreen change leaves the window as it was.
    d.fullscreen = Engine::Application::isFullscreen();
    d.Store();
    Engine::SettingsStore::Save();
    Engine::Log::Info(std::string("display: fullscreen ") + (d.fullscreen ? "on" : "off") +
                      ", vsync " + (d.vsync ? "on" : "off") + ", cap " +
                      DisplaySettings::CapLabel(d.fpsCap) + ", fps counter " +
                      (d.showFps ? "on" : "off"));
    OptionsMenu::PlayScrollSound();
    Show();
}

void DisplayOption::Change(int row, int direction) {
    DisplaySettings &d = DisplaySettings::current();
    switch (row) {
    case Fullscreen:
        // An on/off row has two states, so Left and Right both flip it and the direction is not
        // used.
        Set(row, !d.fullscreen);
        break;
    case VSync:
        Set(row, !d.vsync);
        break;
    case ShowFps:
        Set(row, !d.showFps);
        break;
    case Cap:
        d.fpsCap = DisplaySettings::NextCap(d.fpsCap, direction);
        d.Apply();
        d.Store();
        Engine::SettingsStore::Save();
        Engine::Log::Info("display: frame-rate cap " + DisplaySettings::CapLabel(d.fpsCap));
        OptionsMenu::PlayScrollSound();
        Show();
        break;
    default:
        break;
    }
}

void DisplayOption::Update() {
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    using Engine::Input;
    if (Input::GetKeyDown(Key::UpArrow)) {
        // The highlight wraps: Up from row 0 gives kRows - 1 = 3, and Down from 3 gives 0.
        row_ = row_ == 0 ? kRows - 1 : row_ - 1;
        OptionsMenu::PlayScrollSound();
        Show();
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        row_ = row_ == kRows - 1 ? 0 : row_ + 1;
        OptionsMenu::PlayScrollSound();
        Show();
    }
    if (Input::GetKeyDown(Key::LeftArrow)) {
        Change(row_, -1);
    }
    if (Input::GetKeyDown(Key::RightArrow) || Input::GetKeyDown(Key::Space)) {
        Change(row_, 1);
    }
    if (Input::GetKeyDown(Key::Return)) {
        gameObject().SetActive(false);
    }
}

} // namespace Marrowbeat
