// The bopping third character: alternates its dance direction on every beat.
#pragma once

#include "engine/scene/Component.h"

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

class GfBop final : public Engine::Component {
public:
    bool isLeft = false;
    Engine::Animator *gfAnimator = nullptr; // the Animator on this object, taken in Awake

    // Beat handler: flips isLeft and the controller's "IsLeft" (true on the first beat).
    void BeatStuff();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int beatSubscription_ = -1;
};

} // namespace Marrowbeat
