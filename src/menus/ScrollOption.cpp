/*
 * Both rows work on the one ScrollSettings::current() object: a key press or a tap on the toggle
 * changes a field there, Store() follows, and Show() redraws the text, toggle and plates from it.
 * Opening the panel reloads the stored values first, so Show() starts from what is stored. Return
 * saves the settings store and deactivates the panel's object.
 */
#include "menus/ScrollOption.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "gameplay/ScrollSettings.h"
#include "menus/OptionsMenu.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;

namespace {
constexpr Engine::Color kClear{0, 0, 0, 0};
} // namespace

void ScrollOption::Start() {
    if (Engine::Toggle *t = downscrollToggle.get()) {
        // The listener fires on changes made through the toggle itself; the arrow keys and Space
        // call SetDownscroll directly.
        t->onValueChanged.AddListener([this](bool on) { SetDownscroll(on); });
    }
    Show();
}

void ScrollOption::OnEnable() {
    // Update skips this frame. A Return that went down in the same frame would otherwise close the
    // panel at once.
    openedFrame_ = Engine::Time::frameCount;
    // What is stored is what the next song uses.
    ScrollSettings::LoadStored();
    row_ = 0;
    Show();
}

void ScrollOption::Show() {
    const ScrollSettings &s = ScrollSettings::current();
    char buffer[16];
    if (speedText != nullptr) {
        speedText->text = s.speedTenths == ScrollSettings::kChartSpeed
                              ? std::string("The chart's own")
                              : std::string(ScrollSettings::SpeedLabel(s.speedTenths, buffer));
    }
    if (Engine::Toggle *t = downscrollToggle.get()) {
        // Setting the toggle silently matters: SetDownscroll calls Show, so a notification here
        // would lead back into SetDownscroll.
        t->SetIsOnWithoutNotify(s.downscroll);
    }
    if (speedPlate != nullptr) {
        speedPlate->color = row_ == 0 ? MenuWidgets::kRowHighlight : kClear;
    }
    if (downscrollPlate != nullptr) {
        downscrollPlate->color = row_ == 1 ? MenuWidgets::kRowHighlight : kClear;
    }
}

void ScrollOption::StepSpeed(int direction) {
    ScrollSettings &s = ScrollSettings::current();
    s.speedTenths = ScrollSettings::NextSpeed(s.speedTenths, direction);
    // Unlike SetDownscroll, a speed step does not call SettingsStore::Save itself; Return in
    // Update does.
    s.Store();
    char buffer[16];
    Engine::Log::Info(std::string("scroll speed: ") +
                      ScrollSettings::SpeedLabel(s.speedTenths, buffer));
    OptionsMenu::PlayScrollSound();
    Show();
}

void ScrollOption::SetDownscroll(bool on) {
    ScrollSettings &s = ScrollSettings::current();
    s.downscroll = on;
    s.Store();
    Engine::SettingsStore::Save();
    Engine::Log::Info(std::string("downscroll ") + (on ? "on" : "off"));
    OptionsMenu::PlayScrollSound();
    Show();
}

void ScrollOption::Update() {
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    using Engine::Input;
    if (Input::GetKeyDown(Key::UpArrow) || Input::GetKeyDown(Key::DownArrow)) {
        // Swaps 0 and 1, so Up and Down do the same and both wrap around.
        row_ = 1 - row_;
        OptionsMenu::PlayScrollSound();
        Show();
    }
    const bool left = Input::GetKeyDown(Key::LeftArrow);
    const bool right = Input::GetKeyDown(Key::RightArrow);
    if (left || right) {
        if (row_ == 0) {
            StepSpeed(right ? 1 : -1);
        } else {
            // With two states, Left and Right both flip the value.
            SetDownscroll(!ScrollSettings::current().downscroll);
        }
    }
    // Space (or the pad's upper face button, W) flips downscroll, as on the other toggles.
    if (Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::W)) {
        SetDownscroll(!ScrollSettings::current().downscroll);
    }
    if (Input::GetKeyDown(Key::Return)) {
        Engine::SettingsStore::Save();
        gameObject().SetActive(false);
    }
}

} // namespace Marrowbeat
