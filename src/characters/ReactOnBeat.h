// A stage decoration that plays one named state every N beats of the song clock.
#pragma once

#include "engine/scene/Component.h"

#include <string>

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

class ReactOnBeat final : public Engine::Component {
public:
    Engine::Animator *animator = nullptr; // the Animator on this object, taken in Awake
    std::string animationName;
    int beatnumber = 4; // 0 is taken as 1 (every beat)

    void BeatStuff();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
