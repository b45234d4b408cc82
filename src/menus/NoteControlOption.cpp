// The chooser of the note-lane arrangement ("NoteControlType") and play-as-opponent.
#include "menus/NoteControlOption.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Toggle.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"

namespace Marrowbeat {

void NoteControlOption::Start() {
    // The base reads the stored choice and draws the row first; the toggle is wired up afterwards.
    OptionChooser::Start();
    if (auto *toggle = myToggle.get()) {
        toggle->onValueChanged.AddListener([this](bool isOn) { ToggleValueChanged(isOn); });
        // Set without notifying, so that showing the current state does not run
        // ToggleValueChanged.
        toggle->SetIsOnWithoutNotify(Player::playAsEnemy);
    }
}

// The base switches the whole preview on or off, then both side markers are set whether or not it
// is chosen, so a preview that is hidden now is already right when it is chosen later. Exactly one
// marker is active when both exist.
void NoteControlOption::ShowPreview(Engine::GameObject &preview, bool chosen) {
    OptionChooser::ShowPreview(preview, chosen);
    // The picture of the side played: "You" stand where the lanes you play stand.
    if (Engine::Transform *mine = preview.transform().Find(TouchControls::kAsPlayer))
        mine->gameObject().SetActive(!Player::playAsEnemy);
    if (Engine::Transform *theirs = preview.transform().Find(TouchControls::kAsOpponent))
        theirs->gameObject().SetActive(Player::playAsEnemy);
}

void NoteControlOption::ToggleValueChanged(bool isOn) {
    Engine::Log::Info(isOn ? "Toggle is ON" : "Toggle is OFF");
    Player::playAsEnemy = isOn;
    Engine::Log::Info(std::string("play enemy ") + (isOn ? "True" : "False"));
    // The previews' markers depend on the flag just changed, so they are redrawn here.
    Show();
}

void NoteControlOption::UpdateExtraKeys() {
    namespace Key = Engine::KeyCode;
    if (Engine::Input::GetKeyDown(Key::Space) || Engine::Input::GetKeyDown(Key::W)) {
        // Uses the notifying setter, so a key press takes the same route through
        // ToggleValueChanged as a click.
        if (auto *toggle = myToggle.get())
            toggle->SetIsOn(!toggle->isOn());
    }
}

} // namespace Marrowbeat
