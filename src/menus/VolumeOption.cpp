/*
 * Lets the player set three volumes by key or by slider, one row each. The live values are the
 * AudioListener statics, not members: SetVolume writes them and the settings store together, and
 * Show paints sliders, percentages and highlight from them. Disabling the panel saves the store.
 * LoadStored is static, so stored volumes can be applied without a panel.
 */
#include "menus/VolumeOption.h"

#include "core/SettingRead.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "menus/OptionsMenu.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat {

namespace Key = Engine::KeyCode;
using Engine::AudioListener;

// Indexed by row, in the same order as the cases of Target; reordering one alone would store a
// volume under another row's key.
const std::array<const char *, VolumeOption::kRows> VolumeOption::kKeys = {"volume", "musicVolume",
                                                                           "sfxVolume"};

namespace {
float *Target(int row) {
    switch (row) {
    case 0:
        return &AudioListener::volume;
    case 1:
        return &AudioListener::musicVolume;
    default:
        return &AudioListener::effectsVolume;
    }
}
} // namespace

void VolumeOption::LoadStored() {
    for (int row = 0; row < kRows; ++row) {
        *Target(row) = SettingRead::Float(kKeys[static_cast<std::size_t>(row)], 1.0f, 0.0f, 1.0f);
    }
}

float VolumeOption::Volume(int row) {
    return *Target(row);
}

// The row must be 0 to 2: Target sends any other number to the effects volume, but kKeys has no
// such entry. A slider value of 0.876 becomes 0.88, and 1.05 is held at 1.
void VolumeOption::SetVolume(int row, float volume) {
    // Whole percents, so that steps of 5 land on round numbers.
    const float v = std::round(std::clamp(volume, 0.0f, 1.0f) * 100.0f) / 100.0f;
    *Target(row) = v;
    Engine::SettingsStore::SetFloat(kKeys[static_cast<std::size_t>(row)], v);
}

void VolumeOption::Start() {
    for (int row = 0; row < kRows; ++row) {
        if (Engine::Slider *s = sliders[static_cast<std::size_t>(row)]) {
            // Show moves the sliders with SetValueWithoutNotify, so redrawing from inside this
            // handler does not call it again. The redraw also pulls the dragged slider to the
            // rounded percent.
            s->onValueChanged.AddListener([this, row](float v) {
                SetVolume(row, v);
                row_ = row;
                Show();
            });
        }
    }
    Show();
}

void VolumeOption::OnEnable() {
    openedFrame_ = Engine::Time::frameCount;
    row_ = 0;
    Show();
}

void VolumeOption::OnDisable() {
    // Dragging writes the store on every move; the file is written once, here.
    Engine::SettingsStore::Save();
    Engine::Log::Info("volume: master " + std::to_string(Volume(0)) + ", music " +
                      std::to_string(Volume(1)) + ", sound effects " + std::to_string(Volume(2)));
}

void VolumeOption::Show() {
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const float v = Volume(row);
        if (Engine::Slider *s = sliders[r]) {
            s->SetValueWithoutNotify(v);
            s->UpdateVisuals();
        }
        if (Engine::Text *t = values[r]) {
            // The product can fall just below a whole number, and a plain cast would then show one
            // percent too few.
            t->text = std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
        }
        if (Engine::Image *p = plates[r]) {
            p->color = row == row_ ? MenuWidgets::kRowHighlight : Engine::Color(0, 0, 0, 0);
        }
    }
}

void VolumeOption::Update() {
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    using Engine::Input;
    int moved = 0;
    if (Input::GetKeyDown(Key::UpArrow)) {
        row_ = row_ == 0 ? kRows - 1 : row_ - 1;
        moved = 1;
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        row_ = row_ == kRows - 1 ? 0 : row_ + 1;
        moved = 1;
    }
    if (Input::GetKeyDown(Key::LeftArrow)) {
        SetVolume(row_, Volume(row_) - kStep);
        moved = 1;
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        SetVolume(row_, Volume(row_) + kStep);
        moved = 1;
    }
    // One sound and one redraw cover all the keys of a frame. Left and Right count as moves even
    // when the volume is already at 0 or 1.
    if (moved != 0) {
        OptionsMenu::PlayScrollSound();
        Show();
    }
    if (Input::GetKeyDown(Key::Return)) {
        gameObject().SetActive(false);
    }
}

} // namespace Marrowbeat
