// The options panel: its entry list, the two sub-panels and the ghost-tapping toggle.
#include "menus/OptionsMenu.h"

#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Toggle.h"
#include "hud/Player.h"
#include "menus/MenuRules.h"

namespace Marrowbeat {

OptionsMenu *OptionsMenu::instance = nullptr;

void OptionsMenu::Awake() {
    instance = this;
}

void OptionsMenu::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void OptionsMenu::Start() {
    if (!scrolAudio)
        scrolAudio = Engine::Handle<Engine::AudioSource>(GetComponent<Engine::AudioSource>());
    Rescale();
}

void OptionsMenu::OnEnable() {
    if (auto *toggle = myToggle.get()) {
        if (!listening_) {
            toggle->onValueChanged.AddListener([this](bool isOn) { ToggleValueChanged(isOn); });
            listening_ = true;
        }
        toggle->SetIsOnWithoutNotify(Engine::SettingsStore::GetInt("ghostTapping", 0) != 0);
    }
    Rescale();
    Engine::Log::Info(std::string("options: ghost tapping ") +
                      (GlobalDataRudiv::ghostTapping ? "on" : "off") + ", play as the opponent " +
                      (Player::playAsEnemy ? "on" : "off"));
}

void OptionsMenu::Rescale() {
    for (size_t i = 0; i < TextObject.size(); ++i) {
        if (auto *label = TextObject[i].get()) {
            const float scale = static_cast<int>(i) == intControl ? 1.4f : 1.0f;
            label->transform().localScale = {scale, scale, 1.0f};
        }
    }
}

int OptionsMenu::OpenPanel() const {
    for (size_t i = 0; i < PanelObject.size(); ++i) {
        if (auto *panel = PanelObject[i].get(); panel != nullptr && panel->activeSelf())
            return static_cast<int>(i);
    }
    return -1;
}

bool OptionsMenu::ClosePanel() {
    const int open = OpenPanel();
    if (open < 0)
        return false;
    if (auto *panel = PanelObject[static_cast<size_t>(open)].get())
        panel->SetActive(false);
    Engine::Log::Info("menu panel: options");
    return true;
}

void OptionsMenu::UpButton() {
    const int count = static_cast<int>(TextObject.size());
    intControl = intControl - 1 < 0 ? count - 1 : intControl - 1;
    Rescale();
    if (auto *s = scrolAudio.get())
        s->Play();
}

void OptionsMenu::DownButton() {
    const int count = static_cast<int>(TextObject.size());
    intControl = intControl + 1 > count - 1 ? 0 : intControl + 1;
    Rescale();
    if (auto *s = scrolAudio.get())
        s->Play();
}

void OptionsMenu::OkButton() {
    // An entry opens the sub-panel at its own index; entries without one (ghost tapping)
    // do nothing.
    if (intControl >= 0 && static_cast<size_t>(intControl) < PanelObject.size()) {
        if (auto *panel = PanelObject[static_cast<size_t>(intControl)].get()) {
            panel->SetActive(true);
            Engine::Log::Info("options page: " + panel->name);
        }
    }
}

void OptionsMenu::OnDisable() {
    // Leaving the panel closes a sub-panel left open, so the next visit opens on the list.
    for (auto &panel : PanelObject) {
        if (auto *p = panel.get())
            p->SetActive(false);
    }
}

void OptionsMenu::ToggleValueChanged(bool isOn) {
    Engine::Log::Info(isOn ? "Toggle is ON" : "Toggle is OFF");
    Engine::SettingsStore::SetInt("ghostTapping", isOn ? 1 : 0);
    Engine::SettingsStore::Save();
    GlobalDataRudiv::ghostTapping = isOn;
}

void OptionsMenu::Update() {
    // The list answers the keyboard (and the gamepad through it) the way it answers its
    // on-screen buttons, while no sub-panel is open over it.
    if (OpenPanel() >= 0)
        return;
    namespace Key = Engine::KeyCode;
    if (Engine::Input::GetKeyDown(Key::UpArrow))
        UpButton();
    if (Engine::Input::GetKeyDown(Key::DownArrow))
        DownButton();
    if (Engine::Input::GetKeyDown(Key::Return)) {
        OkButton();
        // The ghost-tapping entry has no sub-panel; Return flips its toggle.
        if (intControl == 2) {
            if (auto *toggle = myToggle.get())
                toggle->SetIsOn(!toggle->isOn());
        }
    }
}

void OptionsMenu::PlayScrollSound() {
    if (OptionsMenu *options = instance) {
        if (auto *s = options->scrolAudio.get())
            s->Play();
    }
}

} // namespace Marrowbeat
