/*
 * Listens to Songdata::OnBeat while enabled and starts the named state on beats that beatnumber
 * divides.
 */
#include "characters/ReactOnBeat.h"

#include "characters/AnimatorPlay.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"

namespace Marrowbeat {

void ReactOnBeat::Awake() {
    animator = GetComponent<Engine::Animator>();
    // Zero would make the modulo in BeatStuff divide by zero.
    if (beatnumber == 0) {
        beatnumber = 1;
    }
}

void ReactOnBeat::OnEnable() {
    beatSubscription_ = Songdata::OnBeat.AddListener([this] { BeatStuff(); });
}

void ReactOnBeat::OnDisable() {
    Songdata::OnBeat.RemoveListener(beatSubscription_);
    beatSubscription_ = -1;
}

void ReactOnBeat::BeatStuff() {
    // Also guarded here: a builder may set beatnumber after Awake has run.
    const int every = beatnumber == 0 ? 1 : beatnumber;
    // With 4, beats 0, 4 and 8 pass; 5 leaves remainder 1 and does nothing.
    if (animator != nullptr && Songdata::beatNumber % every == 0) {
        PlayIfNotPlaying(*animator, animationName);
    }
}

} // namespace Marrowbeat
