#include "characters/AnimatorPlay.h"

#include "engine/anim/Animator.h"

namespace Marrowbeat {

namespace {

// Whether layer 0 sits at the end of a one-shot state (a beat pose that has played out).
bool FinishedOneShot(const Engine::Animator &animator, std::string_view stateName) {
    const auto &controller = animator.runtimeAnimatorController;
    if (!controller || controller->layers.empty()) {
        return false;
    }
    const Engine::AnimatorLayer &layer = controller->layers.front();
    const int index = layer.FindState(stateName);
    if (index < 0) {
        return false;
    }
    const auto &clip = layer.states[static_cast<std::size_t>(index)].clip;
    return clip && !clip->loop && animator.GetCurrentNormalizedTime(0) >= 1.0f;
}

} // namespace

void PlayIfNotPlaying(Engine::Animator &animator, std::string_view stateName) {
    if (!animator.IsInState(stateName, 0) || FinishedOneShot(animator, stateName)) {
        animator.Play(stateName);
    }
}

} // namespace Marrowbeat
