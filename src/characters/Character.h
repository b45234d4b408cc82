// A built-in opponent look: the clips, mirroring and icons a stage offers for a chart's player2.
#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace Engine {
class AnimatorController;
class Sprite;
} // namespace Engine

namespace Marrowbeat {

// Plain record; the stage scene builds one per entry of its character table. The gameplay
// applies `overrideAnimator` to the opponent's state machine and `flipX` to its sprite.
struct Character {
    std::string Name;
    // Assign to the opponent Animator's runtimeAnimatorController (an override set on the
    // stage's opponent controller, so states and parameters stay the same).
    std::shared_ptr<Engine::AnimatorController> overrideAnimator;
    bool flipX = false;
    std::shared_ptr<Engine::Sprite> icon;
    std::shared_ptr<Engine::Sprite> deadIcon;
    Engine::Vec2 iconSize{};
};

} // namespace Marrowbeat
