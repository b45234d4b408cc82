/*
 * Reports a song that cannot start and leads the player back out of the scene. Refuse is static
 * and reaches the live component through instance, which Awake sets and OnDestroy clears; without
 * a live component it only logs. BackToMenu then runs as a routine that waits, fades and loads the
 * return scene.
 */
#include "gameplay/SongNotice.h"

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "gameplay/SongHooks.h"

namespace Marrowbeat {

SongNotice *SongNotice::instance = nullptr;

void SongNotice::Awake() {
    instance = this;
    if (panel != nullptr) {
        panel->SetActive(false);
    }
}

void SongNotice::OnDestroy() {
    // Another notice may have taken over instance by now, and its pointer must survive this one's
    // destruction.
    if (instance == this) {
        instance = nullptr;
    }
}

void SongNotice::Refuse(const std::string &song, const std::string &reason,
                        const std::string &shown) {
    Engine::Log::Error("The song \"" + song + "\" cannot start: " + reason);
    SongNotice *notice = instance;
    if (notice == nullptr || notice->showing_) {
        return;
    }
    notice->showing_ = true;
    if (notice->title != nullptr) {
        notice->title->text = "\"" + song + "\" cannot start";
    }
    if (notice->detail != nullptr) {
        notice->detail->text = shown;
    }
    if (notice->panel != nullptr) {
        notice->panel->SetActive(true);
    }
    notice->StartRoutine(notice->BackToMenu());
}

Engine::Routine SongNotice::BackToMenu() {
    // Real time keeps the wait running even if game time is slowed or stopped.
    co_await Engine::WaitForSecondsRealtime{holdSeconds};
    if (blackFade != nullptr) {
        blackFade->SetTrigger("Change");
    }
    // Leaves the fade 1.2 seconds before the scene is replaced.
    co_await Engine::WaitForSecondsRealtime{1.2};
    Engine::SceneManager::LoadScene(SongHooks::installed().ReturnScene());
}

} // namespace Marrowbeat
