#include "characters/AnimatorPlay.h"

#include "engine/anim/Animator.h"

namespace Marrowbeat {

void PlayIfNotPlaying(Engine::Animator &animator, std::string_view stateName) {
    if (!animator.IsInState(stateName, 0)) {
        animator.Play(stateName);
    }
}

} // namespace Marrowbeat
