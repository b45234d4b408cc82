// A chooser row of the options' sub-panels (see the header).
#include "menus/OptionChooser.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "menus/MenuRules.h"
#include "menus/OptionsMenu.h"

namespace Marrowbeat {

void OptionChooser::Start() {
    // A setting never stored reads as 0, the first choice. The value is not range checked here;
    // Show copes with one that no longer fits the list.
    intControl = Engine::SettingsStore::GetInt(settingsKey_, 0);
    Show();
}

void OptionChooser::OnEnable() {
    openedFrame_ = Engine::Time::frameCount;
}

void OptionChooser::Show() {
    // An out-of-range choice gives an empty label and hides every preview, and it stays as stored
    // until a step moves it back into range.
    const bool valid = MenuRules::ChooserInRange(intControl, Count());
    if (auto *label = showText.get())
        label->text = valid ? Labels()[static_cast<size_t>(intControl)] : std::string();
    for (size_t i = 0; i < controlObject.size(); ++i) {
        if (auto *preview = controlObject[i].get())
            ShowPreview(*preview, valid && static_cast<int>(i) == intControl);
    }
}

void OptionChooser::ShowPreview(Engine::GameObject &preview, bool chosen) {
    preview.SetActive(chosen);
}

void OptionChooser::Choose(int choice) {
    // Must be set before Show, which reads intControl for the label and previews.
    intControl = choice;
    Show();
    Engine::SettingsStore::SetInt(settingsKey_, intControl);
    OptionsMenu::PlayScrollSound();
}

void OptionChooser::leftBtn() {
    // With four choices, a left step from 0 goes to 3.
    Choose(MenuRules::ChooserLeft(intControl, Count()));
}

void OptionChooser::rightBtn() {
    Choose(MenuRules::ChooserRight(intControl, Count()));
}

void OptionChooser::Update() {
    // Keyboard and gamepad: Left and Right choose, Return closes the sub-panel.
    namespace Key = Engine::KeyCode;
    // The Return press that opened the sub-panel may still read as down in this frame; without the
    // skip it would close the panel at once.
    if (Engine::Time::frameCount == openedFrame_)
        return;
    if (Engine::Input::GetKeyDown(Key::LeftArrow))
        leftBtn();
    if (Engine::Input::GetKeyDown(Key::RightArrow))
        rightBtn();
    UpdateExtraKeys();
    if (Engine::Input::GetKeyDown(Key::Return))
        gameObject().SetActive(false);
}

} // namespace Marrowbeat
