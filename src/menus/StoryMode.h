// The story-mode panel: the week list, difficulty, track list, score line and opponent.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "menus/StoryModeWeeks.h"

#include <array>
#include <memory>
#include <vector>

namespace Engine {
class Animator;
class AudioSource;
class GameObject;
class Image;
class Sprite;
class Text;
class VerticalLayoutGroup;
} // namespace Engine

namespace Marrowbeat {

class WeekData;

class StoryMode final : public Engine::Component {
public:
    Engine::Handle<Engine::VerticalLayoutGroup> weeksLayout;
    Engine::Handle<Engine::Text> weekScore;
    Engine::Handle<Engine::Text> weekName;
    Engine::Handle<Engine::Text> weekTracks;
    Engine::Handle<Engine::Image> difficultyImage;
    // Runs parallel to spriteSizes; both are indexed by selectedDifficulty, 0 to 2.
    std::array<std::shared_ptr<Engine::Sprite>, 3> difficulties;
    std::array<Engine::Vec2, 3> spriteSizes;
    int selectedWeek = 0;
    int selectedDifficulty = 1;
    // Order matters: the position in this list is the number used for the score key and the stage.
    std::vector<Engine::Handle<WeekData>> weeks;
    std::vector<Engine::Handle<Engine::GameObject>> weekObject;
    Engine::Handle<Engine::Animator> blackFade;
    Engine::Handle<Engine::AudioSource> scrollSound;
    Engine::Handle<Engine::Animator> oponenent;
    // True while Scroll runs; clickUp and clickDown refuse to move meanwhile.
    bool isScrolling = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void clickOK();
    void clickUp();
    void clickDown();
    void clickLeft();
    void clickRight();

    // A coroutine: the panel runs it through StartRoutine, as it does Scroll.
    Engine::Routine LoadWeek();
    void UpdateUI();
    Engine::Routine Scroll(int mode, float scrollSpeed);

    // Adds an entry per week of the loaded mods after the built-in weeks (each with its
    // banner, the mod's icon and title), once the mods are loaded; later calls add nothing.
    void AddModWeeks();

private:
    void ShowDifficulty();
    void StepDifficulty(int delta);
    WeekData *Selected() const;
    StoryWeek SelectedWeek() const;
    bool created_ = false;
    bool modWeeksAdded_ = false;
    // A week's load has begun (the fade to the song runs).
    bool loading_ = false;
};

} // namespace Marrowbeat
