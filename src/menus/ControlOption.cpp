// The chooser of the on-screen control layout used in gameplay ("controlType").
#include "menus/ControlOption.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "menus/MenuRules.h"
#include "menus/OptionsMenu.h"

namespace Marrowbeat {

namespace {
constexpr const char *kKey = "controlType";
}

void ControlOption::Start() {
    // With nothing stored, the first layout is the choice.
    intControl = Engine::SettingsStore::GetInt(kKey, 0);
    Show();
}

void ControlOption::OnEnable() {
    // Update compares against this frame, so the key press that opened the panel does not also act
    // inside it.
    openedFrame_ = Engine::Time::frameCount;
}

void ControlOption::Show() {
    const int count = static_cast<int>(controlTExt.size());
    // An index outside the labels, such as one left in the store by a longer list, gives an empty
    // label and hides every preview instead of indexing past the end.
    const bool valid = MenuRules::ChooserInRange(intControl, count);
    if (auto *label = showText.get())
        label->text = valid ? controlTExt[static_cast<size_t>(intControl)] : std::string();
    for (size_t i = 0; i < controlObject.size(); ++i) {
        // At most one preview is active, and none when the choice is not valid. Empty handles are
        // skipped.
        if (auto *preview = controlObject[i].get())
            preview->SetActive(valid && static_cast<int>(i) == intControl);
    }
}

// Both the buttons and the arrow keys end here, so label, preview and stored value change
// together.
void ControlOption::Choose(int choice) {
    intControl = choice;
    Show();
    Engine::SettingsStore::SetInt(kKey, intControl);
    OptionsMenu::PlayScrollSound();
}

void ControlOption::leftBtn() {
    Choose(MenuRules::ChooserLeft(intControl, static_cast<int>(controlTExt.size())));
}

void ControlOption::rightBtn() {
    Choose(MenuRules::ChooserRight(intControl, static_cast<int>(controlTExt.size())));
}

void ControlOption::Update() {
    // Keyboard and gamepad: Left and Right choose, Return closes the sub-panel.
    namespace Key = Engine::KeyCode;
    if (Engine::Time::frameCount == openedFrame_)
        return;
    if (Engine::Input::GetKeyDown(Key::LeftArrow))
        leftBtn();
    if (Engine::Input::GetKeyDown(Key::RightArrow))
        rightBtn();
    // Choose has already stored each change, so closing has nothing left to write.
    if (Engine::Input::GetKeyDown(Key::Return))
        gameObject().SetActive(false);
}

} // namespace Marrowbeat
