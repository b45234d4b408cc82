// A background effect on a fixed rhythm: fires 5 s after start, then after 15 s and 10 s in turn.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <string>

namespace Engine {
class Animator;
class AudioSource;
} // namespace Engine

namespace Marrowbeat {

// The shared rhythm of the built-in timed effects; each effect names its state and may
// touch other scene objects on each firing.
class TimedStageEffect : public Engine::Component {
public:
    static constexpr double kFirstWait = 5.0;
    static constexpr double kSecondWait = 15.0;
    static constexpr double kAfterSecond = 5.0;

    Engine::Animator *BgAnimator = nullptr;     // taken from this object in Awake
    Engine::AudioSource *audioSource = nullptr; // taken from this object in Awake

    void Awake() override;
    void Start() override;

    // Times this effect has fired (tests and the development overlay read it).
    int firedCount() const { return fired_; }

protected:
    explicit TimedStageEffect(std::string stateName);
    // Called on the first routine's firing, before the state plays.
    virtual void OnFirstFiring() {}
    // Called on the second routine's firing, before the state plays.
    virtual void OnSecondFiring() {}

private:
    Engine::Routine FirstRoutine();
    Engine::Routine SecondRoutine();
    void Fire();
    std::string state_;
    int fired_ = 0;
};

} // namespace Marrowbeat
