// A controller that plays another controller's state machine with some clips replaced.
#pragma once

#include "engine/anim/AnimatorController.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {

// States, parameters and transitions come from the base controller; every state whose
// clip has an overridden name shows the replacement instead. Assign it to an Animator's
// runtimeAnimatorController like any controller.
class AnimatorOverrideController final : public AnimatorController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<AnimatorController> base);

    const std::shared_ptr<AnimatorController> &baseController() const { return base_; }
    // Replaces the clip named originalClipName (null restores the original).
    void SetOverride(const std::string &originalClipName, std::shared_ptr<AnimationClip> clip);
    std::shared_ptr<AnimationClip> GetOverride(const std::string &originalClipName) const;
    const std::map<std::string, std::shared_ptr<AnimationClip>> &overrides() const {
        return overrides_;
    }
    int overridesCount() const { return static_cast<int>(overrides_.size()); }

private:
    void Rebuild();

    std::shared_ptr<AnimatorController> base_;
    std::map<std::string, std::shared_ptr<AnimationClip>> overrides_;
};

} // namespace Engine
