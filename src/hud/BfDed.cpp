/*
 * Runs the game-over screen: Start counts down the remaining tries, fills in the texts and asks
 * for an interstitial ad, then the screen waits for a button or key. All three ways out go through
 * LeaveRoutine, which plays the press animation and sound, then the transition, and finally loads
 * a scene. Retry and skip load the same scene and differ only in that skip turns on the demo mode
 * first.
 */
#include "hud/BfDed.h"

#include "ads/IronSourceDemoScript.h"
#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "gameplay/JudgementLog.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

namespace Marrowbeat {

std::string BfDed::TriesText(int weekDead) {
    return "Skip By Bot After : " + std::to_string(weekDead) + " Tries";
}

void BfDed::Start() {
    if (animator == nullptr) {
        animator = GetComponent<Engine::Animator>();
    }
    if (transitionAnim == nullptr && transition) {
        transitionAnim = transition->GetComponent<Engine::Animator>();
    }
    // Lowered before it is shown, so a count of 3 on entry reads as 2 tries.
    GlobalDataRudiv::weekDead -= 1;
    if (deadText != nullptr) {
        deadText->text = TriesText(GlobalDataRudiv::weekDead);
    }
    // With no tries left the countdown line and the lock over the skip button's object are both
    // hidden.
    if (GlobalDataRudiv::weekDead < 1) {
        if (deadText != nullptr) {
            deadText->gameObject().SetActive(false);
        }
        if (Engine::GameObject *lock = lockSkipe.get()) {
            lock->SetActive(false);
        }
    }
    if (SongText != nullptr) {
        SongText->text = "Song : " + HealthBar::CurrentSongName();
    }
    if (ModeText != nullptr) {
        ModeText->text = "Mode : " + HealthBar::DifficultyName();
    }
    JudgementLog::Write("gameover weekDead=" + std::to_string(GlobalDataRudiv::weekDead));
    IronSourceDemoScript::ShowIronInterstitial();
}

void BfDed::Update() {
    if (Engine::Input::GetKeyDown(13)) {
        retryBtn();
    }
}

void BfDed::PlayMusic() {
    if (dedMusic != nullptr) {
        dedMusic->Play();
    }
}

void BfDed::retryBtn() {
    StartRoutine(LeaveRoutine(Leave::Retry));
}

void BfDed::backBtn() {
    StartRoutine(LeaveRoutine(Leave::Menu));
}

void BfDed::skipeBtn() {
    // The reward callback may run after this screen is gone, so it holds a handle and looks the
    // screen up again instead of keeping a raw pointer.
    Engine::Handle<BfDed> self(this);
    IronSourceDemoScript::IronShowReward([self] {
        if (BfDed *screen = self.get()) {
            screen->StartRoutine(screen->LeaveRoutine(Leave::Skip));
        }
    });
}

Engine::Routine BfDed::LeaveRoutine(Leave where) {
    if (animator != nullptr) {
        animator->Play("Bf-Ded-Press");
    }
    if (dedMusic != nullptr) {
        dedMusic->Stop();
        // The defeat music's source is reused for the select sound, so it is stopped and given the
        // new clip before it plays.
        dedMusic->clip = selectSound;
        dedMusic->Play();
    }
    co_await Engine::WaitForSeconds{1.0};
    if (Engine::GameObject *t = transition.get()) {
        t->SetActive(true);
    }
    // The trigger comes after the object is made active above, and the second wait lets the
    // transition run before the load.
    if (transitionAnim != nullptr) {
        transitionAnim->SetTrigger("Change");
    }
    co_await Engine::WaitForSeconds{1.0};
    switch (where) {
    case Leave::Retry:
        Engine::SceneManager::LoadScene(1);
        break;
    case Leave::Menu:
        Engine::SceneManager::LoadScene(0);
        break;
    case Leave::Skip:
        Player::demoMode = true;
        Engine::SceneManager::LoadScene(1);
        break;
    }
}

} // namespace Marrowbeat
