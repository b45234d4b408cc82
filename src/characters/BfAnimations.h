// The player's singer: bops on the beat, sings a lane's pose on a hit, a miss pose on a miss.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>

namespace Engine {
class Animator;
class Sprite;
} // namespace Engine

namespace Marrowbeat {

class BfAnimations final : public Engine::Component {
public:
    // Seconds a pose holds after the last hit before the still idle pose returns.
    static constexpr float kPoseHoldSeconds = 0.4f;

    bool ShouldMove = true;                 // mirror of the controller's "ShouldMove"
    Engine::Animator *bfAnimator = nullptr; // the Animator on this object, taken in Awake

    // The look this singer wears: its character folder and the health bar icons that go
    // with it (set by the stage builder; empty for a singer built otherwise).
    std::string characterFolder;
    std::shared_ptr<Engine::Sprite> icon;
    std::shared_ptr<Engine::Sprite> deadIcon;

    // name: "Sing Left" … "Sing Right", optionally followed by " Miss". Restarts "BF " + name
    // from its first frame and (re)arms the return to "Bf-Idle-static".
    void BoyfriendPlayAnimation(const std::string &animationName);

    // Beat handler: flips "ShouldMove" (false on the first beat).
    void BeatStuff();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine DumbThing();
    Engine::RoutineHandle idleRoutine_{};
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
