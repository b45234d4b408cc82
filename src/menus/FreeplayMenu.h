// The freeplay panel: every song met so far, its last statistics, difficulty and bot play.
#pragma once

#include "core/Diffuculty.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"
#include "formats/PlayerStat.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class AudioSource;
class Image;
class Text;
class Toggle;
class Transform;
class VerticalLayoutGroup;
} // namespace Engine

namespace Marrowbeat {

class freeplayItem;

class FreeplayMenu final : public Engine::Component {
public:
    Engine::Handle<Engine::GameObject> contents;
    // One list entry: a text label with a freeplayItem.
    Engine::Template item;
    Engine::Handle<Engine::Animator> blackFade;
    Engine::Handle<Engine::AudioSource> scrollSound;
    Engine::Handle<Engine::VerticalLayoutGroup> layoutGroup;
    Engine::Handle<Engine::Image> background;
    Engine::Handle<Engine::Text> stats;
    std::vector<Engine::Handle<freeplayItem>> items;
    int selectedDifficulty = 2;
    Diffuculty diffuculty = Diffuculty::Hard;
    int selectedItem = 0;
    int lenght = 0;
    Engine::Handle<Engine::Toggle> myToggle;
    // A song's load has begun (the fade to the song runs): presses are ignored.
    bool loading = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    // The statistics file at destination; a blank destination means the current song's.
    static std::optional<PlayerStat> LoadFile(const std::string &destination);

    void ClickUp();
    void ClickDown();
    void ClickLeft();
    void ClickRight();
    void ClickOk();
    // A tap on an entry: moves the selection there one entry at a time, as the arrows do.
    void SelectEntry(int entry);
    Engine::Routine MoveList(int Operation);
    // Shows why the selected song cannot be played (logged too), until the selection or
    // the difficulty changes.
    void ShowRefusal(const std::string &message);
    void ToggleValueChanged(bool isOn);
    // Selects the entry of that song without scrolling (nothing when it is not listed).
    void SelectAtOnce(const std::string &songName);

private:
    void AddEntry(const std::string &songName, const std::string &songPath,
                  const std::string &statsPath);
    void MoveSelection(int delta);
    void StepDifficulty(int delta);
    bool built_ = false;
    int refusalItem_ = -1;
    int refusalDifficulty_ = -1;
};

} // namespace Marrowbeat
