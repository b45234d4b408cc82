/*
 * Runs the pause list: key presses and the on-screen clicks both go through Move, which updates
 * the selection and starts a scroll routine for each operation PauseList returns. The PauseItem
 * matching the selection then writes btnId, and ClickOk passes that choice to LoadSong. SetUp has
 * to run before a move, because wrapping and scroll distance depend on the entry count it stores.
 */
#include "hud/PauseScreen.h"

#include "ads/IronSourceDemoScript.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "gameplay/LoadSong.h"
#include "hud/HealthBar.h"
#include "hud/PauseList.h"

namespace Marrowbeat {

int PauseScreen::btnId = 0;

void PauseScreen::SetUp() {
    if (setUp_) {
        return;
    }
    // Set once, so the entry count and both labels are not refreshed by the later calls from
    // Update.
    setUp_ = true;
    lenght = static_cast<int>(items.size());
    if (layoutGroup == nullptr && contents != nullptr) {
        layoutGroup = contents->gameObject().GetComponent<Engine::VerticalLayoutGroup>();
    }
    if (SongText != nullptr) {
        SongText->text = "Song : " + HealthBar::CurrentSongName();
    }
    if (ModeText != nullptr) {
        ModeText->text = "Mode : " + HealthBar::DifficultyName();
    }
}

void PauseScreen::Start() {
    SetUp();
}

void PauseScreen::OnEnable() {
    // Every time the pause screen comes up.
    IronSourceDemoScript::ShowIronInterstitial();
}

void PauseScreen::Move(bool up, bool down) {
    if (up || down) {
        if (scrollSound != nullptr) {
            scrollSound->Play();
        }
    }
    // Runs even without a press; an in-range selection then yields no scrolls.
    const PauseList::Scrolls s = PauseList::Select(selectedItem, up, down, lenght);
    for (int i = 0; i < s.count; ++i) {
        StartRoutine(Scroll(s.ops[static_cast<std::size_t>(i)]));
    }
}

void PauseScreen::Update() {
    SetUp();
    if (layoutGroup != nullptr) {
        layoutGroup->SetEnabled(false);
        layoutGroup->SetEnabled(true);
    }
    // These codes match the initial values of Player's up and down arrow keys, but do not follow
    // later changes to those fields.
    Move(Engine::Input::GetKeyDown(273), Engine::Input::GetKeyDown(274));
}

// Adds to the current padding rather than setting a target, so overlapping scrolls keep their full
// distance: one entry is 26 steps of 8, or 208.
Engine::Routine PauseScreen::Scroll(int operation) {
    const float step = PauseList::PaddingStep(operation, lenght);
    // The padding is whole units; the steps of several scrolls add up.
    for (int i = 0; i < PauseList::kSteps; ++i) {
        if (layoutGroup != nullptr) {
            layoutGroup->padding.top += static_cast<int>(step);
        }
        co_await Engine::WaitForSeconds{0.01};
    }
}

void PauseScreen::ClickUp() {
    Move(true, false);
}

void PauseScreen::ClickDown() {
    Move(false, true);
}

void PauseScreen::ClickOk() {
    LoadSong *song = LoadSong::instance;
    if (song == nullptr) {
        return;
    }
    // Uses btnId, not selectedItem, so a new selection counts only once its PauseItem has updated.
    // Continuing triggers no fade.
    switch (btnId) {
    case 0:
        song->ContinueSong();
        break;
    case 1:
        song->RestartSong();
        if (blackFade != nullptr) {
            blackFade->SetTrigger("Change");
        }
        break;
    case 2:
        song->QuitSong();
        if (blackFade != nullptr) {
            blackFade->SetTrigger("Change");
        }
        break;
    default:
        break;
    }
}

} // namespace Marrowbeat
