// The game-over screen: the defeated singer, retry, back to the menu, and skip by bot.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>
#include <memory>

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Text;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class BfDed final : public Engine::Component {
public:
    Engine::AudioSource *dedMusic = nullptr;
    std::shared_ptr<Engine::AudioClip> selectSound;
    Engine::Handle<Engine::GameObject> transition;
    Engine::Animator *transitionAnim = nullptr;
    Engine::Animator *animator = nullptr;
    Engine::Handle<Engine::GameObject> lockSkipe;
    Engine::Text *deadText = nullptr;
    Engine::Text *SongText = nullptr;
    Engine::Text *ModeText = nullptr;
    // The three buttons in screen order (retry, menu, skip), for the keyboard's focus.
    std::array<Engine::Image *, 3> choices{};
    // The focused button: Left and Right move it, Return picks it, Escape is the menu.
    int focused = 0;

    void retryBtn();
    void backBtn();
    void skipeBtn();
    void PlayMusic();

    void Start() override;
    void Update() override;

    // The tries line for a number of tries left.
    static std::string TriesText(int weekDead);

private:
    enum class Leave { Retry, Menu, Skip };
    Engine::Routine LeaveRoutine(Leave where);
    void ShowFocus();
};

} // namespace Marrowbeat
