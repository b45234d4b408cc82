/*
 * Runs the game-over screen: Start uses up one try and fills the texts, Update turns keys into a
 * focus move or a button call, and the buttons all leave through LeaveRoutine. That routine plays
 * the press animation and sound, then the transition, and loads a scene chosen by the Leave value.
 * Skipping differs in that it first waits for the reward callback.
 */
#include "hud/BfDed.h"

#include "ads/IronSourceDemoScript.h"
#include "core/GlobalDataRudiv.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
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
    // The try is taken before the text is built, so a counter of 3 shows 2 tries. A counter of 1
    // drops to 0, which hides both the text and the lock below.
    GlobalDataRudiv::weekDead -= 1;
    if (deadText != nullptr) {
        deadText->text = TriesText(GlobalDataRudiv::weekDead);
    }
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
    ShowFocus();
    IronSourceDemoScript::ShowIronInterstitial();
}

void BfDed::ShowFocus() {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        Engine::Image *image = choices[i];
        if (image == nullptr) {
            continue;
        }
        // Exactly one button matches the focus; the others are reset to normal size and dimmed, so
        // no earlier focus has to be remembered.
        const bool on = static_cast<int>(i) == focused;
        image->transform().localScale =
            on ? Engine::Vec3{1.15f, 1.15f, 1.0f} : Engine::Vec3{1.0f, 1.0f, 1.0f};
        image->color = on ? Engine::Color::white() : Engine::Color{0.55f, 0.55f, 0.6f, 1.0f};
    }
}

void BfDed::Update() {
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    const int count = static_cast<int>(choices.size());
    if (Input::GetKeyDown(Key::LeftArrow)) {
        // Adding count before the modulo keeps the result from going negative: with 3 buttons,
        // Left on index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
        focused = (focused + count - 1) % count;
        ShowFocus();
    }
    if (Input::GetKeyDown(Key::RightArrow)) {
        focused = (focused + 1) % count;
        ShowFocus();
    }
    if (Input::GetKeyDown(Key::Escape)) {
        backBtn();
        // Stops here so that Return pressed in the same frame cannot start a second way out.
        return;
    }
    // Return picks the focused button; with the focus on Retry (where it starts) that
    // is the retry it always was.
    if (Input::GetKeyDown(Key::Return)) {
        // The cases follow the order of choices: 1 is menu, 2 is skip, and 0 falls to the default,
        // retry.
        switch (focused) {
        case 1:
            backBtn();
            break;
        case 2:
            skipeBtn();
            break;
        default:
            retryBtn();
            break;
        }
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
    // The callback may run after this screen is gone. It therefore captures a handle instead of
    // this, and does nothing when the handle comes back empty.
    Engine::Handle<BfDed> self(this);
    IronSourceDemoScript::IronShowReward([self] {
        if (BfDed *screen = self.get()) {
            screen->StartRoutine(screen->LeaveRoutine(Leave::Skip));
        }
    });
}

// Takes about two seconds of game time in all: one for the press animation and sound, one for the
// transition. Missing animators or music are skipped without shortening the waits.
Engine::Routine BfDed::LeaveRoutine(Leave where) {
    if (animator != nullptr) {
        animator->Play("Bf-Ded-Press");
    }
    if (dedMusic != nullptr) {
        // The same source plays the select sound, so the game-over music is stopped before its
        // clip is swapped.
        dedMusic->Stop();
        dedMusic->clip = selectSound;
        dedMusic->Play();
    }
    co_await Engine::WaitForSeconds{1.0};
    if (Engine::GameObject *t = transition.get()) {
        t->SetActive(true);
    }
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
        // Set only on this path, right before the load, so the song scene starts with demoMode on;
        // retry loads the same scene and leaves the flag as it was.
        Player::demoMode = true;
        Engine::SceneManager::LoadScene(1);
        break;
    }
}

} // namespace Marrowbeat
