// The chooser of the note-lane arrangement ("NoteControlType") and play-as-opponent.
#include "menus/NoteControlOption.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"
#include "menus/MenuRules.h"
#include "menus/OptionsMenu.h"

namespace Marrowbeat {

namespace {
constexpr const char *kKey = "NoteControlType";
}

void NoteControlOption::Start() {
    intControl = Engine::SettingsStore::GetInt(kKey, 0);
    Show();
    if (auto *toggle = myToggle.get()) {
        toggle->onValueChanged.AddListener([this](bool isOn) { ToggleValueChanged(isOn); });
        toggle->SetIsOnWithoutNotify(Player::playAsEnemy);
    }
}

void NoteControlOption::OnEnable() {
    openedFrame_ = Engine::Time::frameCount;
}

void NoteControlOption::Show() {
    const int count = static_cast<int>(NoteTExt.size());
    const bool valid = MenuRules::ChooserInRange(intControl, count);
    if (auto *label = showText.get())
        label->text = valid ? NoteTExt[static_cast<size_t>(intControl)] : std::string();
    for (size_t i = 0; i < controlObject.size(); ++i) {
        auto *preview = controlObject[i].get();
        if (preview == nullptr)
            continue;
        preview->SetActive(valid && static_cast<int>(i) == intControl);
        // The picture of the side played: "You" stand where the lanes you play stand.
        if (Engine::Transform *mine = preview->transform().Find(TouchControls::kAsPlayer))
            mine->gameObject().SetActive(!Player::playAsEnemy);
        if (Engine::Transform *theirs = preview->transform().Find(TouchControls::kAsOpponent))
            theirs->gameObject().SetActive(Player::playAsEnemy);
    }
}

void NoteControlOption::Choose(int choice) {
    intControl = choice;
    Show();
    Engine::SettingsStore::SetInt(kKey, intControl);
    OptionsMenu::PlayScrollSound();
}

void NoteControlOption::leftBtn() {
    Choose(MenuRules::ChooserLeft(intControl, static_cast<int>(NoteTExt.size())));
}

void NoteControlOption::rightBtn() {
    Choose(MenuRules::ChooserRight(intControl, static_cast<int>(NoteTExt.size())));
}

void NoteControlOption::ToggleValueChanged(bool isOn) {
    Engine::Log::Info(isOn ? "Toggle is ON" : "Toggle is OFF");
    Player::playAsEnemy = isOn;
    Engine::Log::Info(std::string("play enemy ") + (isOn ? "True" : "False"));
    Show();
}

void NoteControlOption::Update() {
    // Keyboard and gamepad: Left and Right choose, Space (or the pad's upper face
    // button, W) flips play-as-opponent,
    // Return closes the sub-panel.
    namespace Key = Engine::KeyCode;
    if (Engine::Time::frameCount == openedFrame_)
        return;
    if (Engine::Input::GetKeyDown(Key::LeftArrow))
        leftBtn();
    if (Engine::Input::GetKeyDown(Key::RightArrow))
        rightBtn();
    if (Engine::Input::GetKeyDown(Key::Space) || Engine::Input::GetKeyDown(Key::W)) {
        if (auto *toggle = myToggle.get())
            toggle->SetIsOn(!toggle->isOn());
    }
    if (Engine::Input::GetKeyDown(Key::Return))
        gameObject().SetActive(false);
}

} // namespace Marrowbeat
