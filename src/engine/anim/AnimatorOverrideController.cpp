/*
 * Keeps its own copy of a base controller's data and swaps clips in it by name. A change edits the
 * override map, then copies the base afresh and applies the map again, so dropping an override
 * brings the original clip back.
 */
#include "engine/anim/AnimatorOverrideController.h"

namespace Engine {

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<AnimatorController> base)
    : base_(std::move(base)) {
    Rebuild();
}

void AnimatorOverrideController::SetOverride(const std::string &originalClipName,
                                             std::shared_ptr<AnimationClip> clip) {
    if (clip) {
        overrides_[originalClipName] = std::move(clip);
    } else {
        overrides_.erase(originalClipName);
    }
    Rebuild();
}

std::shared_ptr<AnimationClip>
AnimatorOverrideController::GetOverride(const std::string &originalClipName) const {
    auto it = overrides_.find(originalClipName);
    return it == overrides_.end() ? nullptr : it->second;
}

void AnimatorOverrideController::Rebuild() {
    if (!base_)
        return;
    name = base_->name;
    parameters = base_->parameters;
    clips = base_->clips;
    layers = base_->layers;
    // States keep their clip names: only what they show changes.
    for (auto &layer : layers) {
        for (auto &state : layer.states) {
            auto it = overrides_.find(state.clipName);
            if (it != overrides_.end())
                state.clip = it->second;
        }
    }
    // Tells animators that already use this controller that its clips may have changed; without a
    // base it stays put.
    ++revision_;
}

} // namespace Engine
