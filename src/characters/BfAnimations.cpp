/*
 * Drives the singer's Animator from two sides: song beats toggle a parameter while the component
 * is enabled, and pose requests restart a state together with the timer that leads back to idle.
 */
#include "characters/BfAnimations.h"

#include "characters/AnimatorPlay.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"

namespace Marrowbeat {

void BfAnimations::Awake() {
    bfAnimator = GetComponent<Engine::Animator>();
}

void BfAnimations::OnEnable() {
    beatSubscription_ = Songdata::OnBeat.AddListener([this] { BeatStuff(); });
}

void BfAnimations::OnDisable() {
    Songdata::OnBeat.RemoveListener(beatSubscription_);
    beatSubscription_ = -1;
}

void BfAnimations::BeatStuff() {
    ShouldMove = !ShouldMove;
    if (bfAnimator != nullptr) {
        bfAnimator->SetBool("ShouldMove", ShouldMove);
    }
}

void BfAnimations::BoyfriendPlayAnimation(const std::string &animationName) {
    if (bfAnimator != nullptr) {
        // Restart from the first frame even when the same pose is already showing.
        bfAnimator->Play("BF " + animationName, 0, 0.0f);
    }
    // The old timer is stopped so the hold counts from the latest pose: poses at 0 s and 0.3 s
    // bring idle back at 0.7 s.
    StopRoutine(idleRoutine_);
    idleRoutine_ = StartRoutine(DumbThing());
}

Engine::Routine BfAnimations::DumbThing() {
    co_await Engine::WaitForSeconds{kPoseHoldSeconds};
    if (bfAnimator != nullptr) {
        PlayIfNotPlaying(*bfAnimator, "Bf-Idle-static");
    }
}

} // namespace Marrowbeat
