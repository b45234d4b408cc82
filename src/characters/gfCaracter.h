// Week 0's scripted poses: at 18 s and 27 s of the voices the opponent and bf strike a pose.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Animator;
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

class gfCaracter final : public Engine::Component {
public:
    Engine::Handle<Engine::Animator> NewEnemyAnimation; // plays "accedeDial"
    Engine::Handle<Engine::Animator> NBfEnemyAnimation; // plays "Bf-Peace"
    // The gameplay's voices track: the driver hands it over once the stage is up (tests and
    // tools set it directly).
    Engine::Handle<Engine::AudioSource> voiceClip;

    // Whole seconds of the voices at which the poses play.
    static constexpr int kFirstPose = 18;
    static constexpr int kSecondPose = 27;

    void Start() override;
    void Update() override;
};

} // namespace Marrowbeat
