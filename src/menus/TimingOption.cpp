/*
 * Runs a keyboard-driven panel of three rows: two offsets in milliseconds and a calibration entry.
 * The offsets live in TimingSettings, and Show reads them again after each change, so the panel
 * itself keeps only the highlighted row and the frame it opened on. Update turns key presses into
 * row moves, calls to Change, or leaving the panel.
 */
#include "menus/TimingOption.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/TimingSettings.h"
#include "menus/Calibration.h"
#include "menus/OptionsMenu.h"

#include <string>

namespace Marrowbeat {

namespace Key = Engine::KeyCode;

namespace {
constexpr Engine::Color kSelected{0.55f, 0.42f, 0.18f, 0.45f};
constexpr Engine::Color kClear{0, 0, 0, 0};

std::string Ms(int ms) {
    return std::string(TimingSettings::Sign(ms)) + std::to_string(ms) + " ms";
}
} // namespace

void TimingOption::OnEnable() {
    // Update skips this frame, so the key press that opened the panel is not also taken as input
    // to it.
    openedFrame_ = Engine::Time::frameCount;
    row_ = 0;
    Show();
}

void TimingOption::Show() {
    if (values[Audio] != nullptr) {
        values[Audio]->text = Ms(TimingSettings::AudioOffsetMs());
    }
    if (values[Visual] != nullptr) {
        values[Visual]->text = Ms(TimingSettings::VisualOffsetMs());
    }
    for (int r = 0; r < kRows; ++r) {
        if (Engine::Image *plate = plates[static_cast<std::size_t>(r)]) {
            plate->color = r == row_ ? kSelected : kClear;
        }
    }
}

// Steps from the stored value and logs what the setter returns, not the sum asked for. The
// Calibrate row has no value, so it returns early without sound or redraw.
void TimingOption::Change(int row, int ms) {
    int stored = 0;
    if (row == Audio) {
        stored = TimingSettings::SetAudioOffsetMs(TimingSettings::AudioOffsetMs() + ms);
        Engine::Log::Info("audio offset: " + Ms(stored));
    } else if (row == Visual) {
        stored = TimingSettings::SetVisualOffsetMs(TimingSettings::VisualOffsetMs() + ms);
        Engine::Log::Info("visual offset: " + Ms(stored));
    } else {
        return;
    }
    OptionsMenu::PlayScrollSound();
    Show();
}

void TimingOption::OpenCalibrate() {
    // Set before the load, so that it is in place when the Calibration scene starts.
    Calibration::fromOptionsEntry = OptionsMenu::intControl;
    Engine::SceneManager::LoadScene("Calibration", Engine::LoadSceneMode::Single);
}

void TimingOption::Update() {
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    using Engine::Input;
    if (Input::GetKeyDown(Key::UpArrow)) {
        // Adding kRows - 1 instead of subtracting 1 keeps the remainder from going negative: from
        // row 0, (0 + 3 - 1) % 3 gives 2, the last row.
        row_ = (row_ + kRows - 1) % kRows;
        OptionsMenu::PlayScrollSound();
        Show();
    }
    if (Input::GetKeyDown(Key::DownArrow)) {
        row_ = (row_ + 1) % kRows;
        OptionsMenu::PlayScrollSound();
        Show();
    }
    // A millisecond a step; ten with Shift held.
    const int step =
        Input::GetKeyThisFrame(Key::LeftShift) || Input::GetKeyThisFrame(Key::RightShift) ? 10 : 1;
    if (Input::GetKeyDown(Key::LeftArrow)) {
        Change(row_, -step);
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        Change(row_, step);
    }
    if (Input::GetKeyDown(Key::Return)) {
        if (row_ == Calibrate) {
            OpenCalibrate();
        } else {
            gameObject().SetActive(false);
        }
    }
}

} // namespace Marrowbeat
