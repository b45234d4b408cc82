#include "hud/PauseScreen.h"

#include "ads/IronSourceDemoScript.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "gameplay/LoadSong.h"
#include "hud/HealthBar.h"
#include "hud/PauseItem.h"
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
    // The key that paused the song went down this frame: it is not a pick as well.
    enabledFrame_ = Engine::Time::frameCount;
    // A pad picks with A and backs with B here, as in the menus; in the song they are lanes.
    Engine::GamepadMap::SetMenuButtons(true);
    // Every time the pause screen comes up.
    IronSourceDemoScript::ShowIronInterstitial();
}

void PauseScreen::OnDisable() {
    Engine::GamepadMap::SetMenuButtons(Engine::SceneManager::GetActiveScene().buildIndex != 1);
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
    if (Engine::Time::frameCount == enabledFrame_) {
        return;
    }
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    Move(Input::GetKeyDown(Key::UpArrow), Input::GetKeyDown(Key::DownArrow));
    if (Input::GetKeyDown(Key::Escape)) {
        // Back out of the pause: the song goes on, whatever entry is highlighted.
        if (LoadSong *song = LoadSong::instance) {
            song->ContinueSong();
        }
        return;
    }
    if (Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space)) {
        // The entry highlighted now, also when it moved this frame.
        btnId = selectedItem;
        ClickOk();
    }
}

void PauseScreen::LateUpdate() {
    if (layoutGroup == nullptr || contents == nullptr) {
        return;
    }
    const auto *window = contents->gameObject().GetComponent<Engine::RectTransform>();
    if (window == nullptr) {
        return;
    }
    const float windowHeight = window->rect().height;
    float top = static_cast<float>(layoutGroup->padding.top);
    for (PauseItem *item : items) {
        Engine::Transform *plate = item != nullptr ? item->transform().parent() : nullptr;
        const auto *plateRect =
            plate != nullptr ? plate->gameObject().GetComponent<Engine::RectTransform>() : nullptr;
        if (plateRect == nullptr) {
            continue;
        }
        const float height = plateRect->rect().height;
        const float alpha = PauseList::Inside(top, height, windowHeight) ? 1.0f : 0.0f;
        if (auto *image = plate->gameObject().GetComponent<Engine::Image>()) {
            image->tint.a = alpha;
            // The focus: the highlighted entry's plate is lit, besides its larger text.
            image->color = item->id == selectedItem ? Engine::Color{1.0f, 0.82f, 0.42f, 1.0f}
                                                    : Engine::Color::white();
        }
        if (item->text != nullptr) {
            item->text->tint.a = alpha;
        }
        top += height + layoutGroup->spacing;
    }
}

Engine::Routine PauseScreen::Scroll(int operation) {
    const float step = PauseList::PaddingStep(operation, lenght);
    // The padding is whole units; the steps of several scrolls add up.
    for (int i = 0; i < PauseList::kSteps; ++i) {
        if (layoutGroup != nullptr) {
            layoutGroup->padding.top += static_cast<int>(step);
        }
        // Clock time: the count-in stands still (time scale 0) while it is paused.
        co_await Engine::WaitForSecondsRealtime{0.01};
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
