// The pause overlay: the song and difficulty, and a scrolling list of continue/restart/quit.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {
class Animator;
class AudioSource;
class Text;
class Transform;
class VerticalLayoutGroup;
} // namespace Engine

namespace Marrowbeat {

class PauseItem;

class PauseScreen final : public Engine::Component {
public:
    Engine::Animator *blackFade = nullptr;
    Engine::Transform *contents = nullptr;
    Engine::AudioSource *scrollSound = nullptr;
    // If left null, SetUp looks for it on the object of contents.
    Engine::VerticalLayoutGroup *layoutGroup = nullptr;
    Engine::Text *SongText = nullptr;
    Engine::Text *ModeText = nullptr;
    // Must be filled before SetUp first runs, since entries added later are not counted in lenght.
    std::vector<PauseItem *> items;
    // Static, so PauseItem can write it without an instance; all pause screens share the value and
    // it outlives each of them.
    static int btnId;
    int selectedItem = 0;
    int lenght = 0;

    void ClickUp();
    void ClickDown();
    void ClickOk();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Up and Down move the highlight, Return (or Space) picks it, Escape resumes.
    void Update() override;
    // After the scroll steps of the frame: only entries wholly inside the list's window show.
    void LateUpdate() override;

private:
    void Move(bool up, bool down);
    Engine::Routine Scroll(int operation);
    bool setUp_ = false;
    int enabledFrame_ = -1;
    void SetUp();
};

} // namespace Marrowbeat
