#include "characters/gfCaracter.h"

#include "characters/AnimatorPlay.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"

namespace Marrowbeat {

void gfCaracter::Start() {}

void gfCaracter::Update() {
    if (!voiceClip) {
        return;
    }
    // The cast drops the fraction, so 18.0 up to just under 19.0 counts as 18.
    const int second = static_cast<int>(voiceClip->time());
    if (second != kFirstPose && second != kSecondPose) {
        return;
    }
    // Asked every frame of those seconds; the pose starts once and is not pinned.
    if (NewEnemyAnimation) {
        PlayIfNotPlaying(*NewEnemyAnimation, "accedeDial");
    }
    if (NBfEnemyAnimation) {
        PlayIfNotPlaying(*NBfEnemyAnimation, "Bf-Peace");
    }
}

} // namespace Marrowbeat
