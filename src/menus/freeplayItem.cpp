// One entry of the freeplay list: a song, where it lives and its last statistics.
#include "menus/freeplayItem.h"

#include "menus/PracticeSetup.h"

#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "gameplay/LoadSong.h"
#include "menus/FreeplayMenu.h"
#include "menus/FreeplayReplays.h"
#include "menus/MenuMenager.h"
#include "menus/MenuRules.h"
#include "mods/ModSong.h"

namespace Marrowbeat {

void freeplayItem::Start() {
    if (!freeplay) {
        if (Engine::GameObject *panel = Engine::GameObject::Find("FreeplayMenu"))
            freeplay = Engine::Handle<FreeplayMenu>(panel->GetComponent<FreeplayMenu>());
    }
    if (auto *label = text.get())
        fontSize = label->fontSize;
}

void freeplayItem::Update() {
    FreeplayMenu *panel = freeplay.get();
    if (panel == nullptr)
        return;
    const bool selected = panel->selectedItem == itemId;
    if (auto *label = text.get())
        label->fontSize = selected ? fontSize * 1.5f : fontSize;
    // Return on the open practice setup or Replays list is theirs, not the song's.
    if (PracticeSetup::IsOpen() || FreeplayReplays::TakesKeys())
        return;
    if (selected && (Engine::Input::GetKeyDown(Engine::KeyCode::Return) || isOkSlicked)) {
        isOkSlicked = false;
        // A mod song plays its own chart of the chosen difficulty, or nothing.
        if (const auto modSong = ModSong::Find(songPath, songName)) {
            if (const auto refusal = ModSong::Refusal(*modSong, panel->selectedDifficulty)) {
                panel->ShowRefusal(*refusal);
                return;
            }
        }
        if (!panel->loading)
            StartRoutine(ActuallyLoadSong(songName));
    }
}

void freeplayItem::LoadSong(Engine::Text &songNameLabel) {
    StartRoutine(ActuallyLoadSong(songNameLabel.text));
}

void freeplayItem::FreePlayClickOk() {
    isOkSlicked = true;
}

void freeplayItem::OnPointerClick(const Engine::PointerEventData & /*eventData*/) {
    FreeplayMenu *panel = freeplay.get();
    if (panel == nullptr)
        return;
    if (panel->selectedItem == itemId)
        isOkSlicked = true;
    else
        panel->SelectEntry(itemId);
}

Engine::Routine freeplayItem::ActuallyLoadSong(std::string name) {
    FreeplayMenu *panel = freeplay.get();
    if (panel != nullptr) {
        if (panel->loading)
            co_return;
        panel->loading = true;
        // The shell's moves (Escape back to the main menu) wait for the scene change too.
        if (MenuMenager *shell = MenuMenager::instance)
            shell->IsClicked = true;
        if (auto *fade = panel->blackFade.get()) {
            fade->gameObject().SetActive(true);
            fade->SetTrigger("Transition");
        }
    }
    GlobalDataRudiv::isStoryMode = false;
    const int difficulty = panel != nullptr ? panel->selectedDifficulty : 2;
    GlobalDataRudiv::selectedDifficulty = static_cast<Diffuculty>(difficulty);
    GlobalDataRudiv::songPath = songPath;
    Engine::Log::Info("freeplay: loading " + name + " on " + MenuRules::DifficultyName(difficulty));
    GlobalDataRudiv::songNameToLoad = name;
    // The song's stage decodes during the fade.
    LoadSong::PrepareStart();
    co_await Engine::WaitForSeconds{1.2};
    Engine::SceneManager::LoadScene(1);
}

} // namespace Marrowbeat
