// The opponent singer: a built-in look on its state machine, or a mod character by frames.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <string>

namespace Engine {
class Animator;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class opponentAnimations final : public Engine::Component {
public:
    static constexpr float kPoseHoldSeconds = 0.4f;

    bool ShouldMove = true;
    Engine::Animator *enemyAnimator = nullptr;        // taken in Awake; used for built-in looks
    bool isCustomChar = false;                        // a mod character drawn by frames
    int currentChar = 0;                              // index into customCharacters
    Engine::SpriteRenderer *spriteRenderer = nullptr; // taken in Awake
    bool singing = false;                             // a mod character's sing pose is showing

    // Called once by the gameplay when it has chosen the opponent: true with the index of a
    // mod character, or false for a built-in look (whose clips and flip the caller applies).
    void Initialize(bool customChar, int _currentChar);

    // name: "Sing Left" … "Sing Right". Restarts the pose and (re)arms the return to idle.
    void PlayAnimation(const std::string &animationName);

    // Beat handler.
    void BeatStuff();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine ReturnToIdle();
    void PlayCustom(const std::string &animationName);
    Engine::RoutineHandle idleRoutine_{};
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
