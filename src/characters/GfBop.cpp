/*
 * Flips a direction flag on each Songdata::OnBeat call while enabled and passes it to the Animator
 * found in Awake.
 */
#include "characters/GfBop.h"

#include "core/Songdata.h"
#include "engine/anim/Animator.h"

namespace Marrowbeat {

void GfBop::Awake() {
    gfAnimator = GetComponent<Engine::Animator>();
}

void GfBop::OnEnable() {
    beatSubscription_ = Songdata::OnBeat.AddListener([this] { BeatStuff(); });
}

void GfBop::OnDisable() {
    Songdata::OnBeat.RemoveListener(beatSubscription_);
    beatSubscription_ = -1;
}

void GfBop::BeatStuff() {
    isLeft = !isLeft;
    // Without an Animator the flag still flips.
    if (gfAnimator != nullptr) {
        gfAnimator->SetBool("IsLeft", isLeft);
    }
}

} // namespace Marrowbeat
