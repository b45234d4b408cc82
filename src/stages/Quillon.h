// Week 5's timed effect: the aurora with its chimes, swapping the lit windows.
#pragma once

#include "engine/scene/Handle.h"
#include "stages/TimedStageEffect.h"

namespace Marrowbeat {

class Quillon final : public TimedStageEffect {
public:
    Quillon() : TimedStageEffect("quillon") {}

    Engine::Handle<Engine::GameObject> win1; // kept for the scene; no firing touches it
    Engine::Handle<Engine::GameObject> win2;
    Engine::Handle<Engine::GameObject> win3;

protected:
    void OnFirstFiring() override;
    void OnSecondFiring() override;
};

} // namespace Marrowbeat
