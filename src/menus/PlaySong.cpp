// A button's song loader that keeps the current mode, difficulty and song folder.
#include "menus/PlaySong.h"

#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "menus/FreeplayMenu.h"

namespace Marrowbeat {

void PlaySong::Awake() {
    // When no such panel is found the handle is left alone, and the song then loads without a
    // fade.
    if (Engine::GameObject *panel = Engine::GameObject::Find("FreeplayMenu"))
        freeplay = Engine::Handle<FreeplayMenu>(panel->GetComponent<FreeplayMenu>());
}

void PlaySong::LoadSong(Engine::Text &songName) {
    StartRoutine(ActuallyLoadSong(songName.text));
}

// `name` is taken by value so that the coroutine owns its copy across the wait, even if the label
// changes or goes away meanwhile.
Engine::Routine PlaySong::ActuallyLoadSong(std::string name) {
    if (FreeplayMenu *panel = freeplay.get()) {
        if (auto *fade = panel->blackFade.get()) {
            fade->gameObject().SetActive(true);
            fade->SetTrigger("Transition");
        }
    }
    // Gives the fade time to play; the wait is the same without one.
    co_await Engine::WaitForSeconds{1.2};
    GlobalDataRudiv::songNameToLoad = name;
    Engine::SceneManager::LoadScene(1);
}

} // namespace Marrowbeat
