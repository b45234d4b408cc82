/*
 * Plays one animator state and one sound on a repeating beat, kept going by two coroutines that
 * start each other. With the waits of 5, 15 and 5 seconds, the firings fall 5, 20, 30, 45 and 55
 * seconds after Start.
 */
#include "stages/TimedStageEffect.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"

namespace Marrowbeat {

TimedStageEffect::TimedStageEffect(std::string stateName) : state_(std::move(stateName)) {}

void TimedStageEffect::Awake() {
    BgAnimator = GetComponent<Engine::Animator>();
    audioSource = GetComponent<Engine::AudioSource>();
}

void TimedStageEffect::Start() {
    StartRoutine(FirstRoutine());
}

void TimedStageEffect::Fire() {
    ++fired_;
    // A missing component is skipped; the firing still counts.
    if (BgAnimator != nullptr) {
        BgAnimator->Play(state_);
    }
    if (audioSource != nullptr) {
        audioSource->Play();
    }
}

// The two routines hand over to each other, so the rhythm runs as long as the stage lives.
Engine::Routine TimedStageEffect::FirstRoutine() {
    co_await Engine::WaitForSeconds{kFirstWait};
    // The hook runs before Fire, so firedCount() does not yet include this firing.
    OnFirstFiring();
    Fire();
    StartRoutine(SecondRoutine());
}

Engine::Routine TimedStageEffect::SecondRoutine() {
    co_await Engine::WaitForSeconds{kSecondWait};
    OnSecondFiring();
    Fire();
    co_await Engine::WaitForSeconds{kAfterSecond};
    StartRoutine(FirstRoutine());
}

} // namespace Marrowbeat
