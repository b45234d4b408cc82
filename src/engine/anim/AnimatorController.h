// An animator state machine as loaded from a controller file: parameters, clips, layers.
#pragma once

#include "engine/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    // The starting value, as a number (bools and triggers: 0 or 1).
    float defaultValue = 0.0f;
};

enum class AnimatorConditionMode { If, IfNot, Trigger, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    int parameterIndex = -1; // resolved by Link
};

struct AnimatorTransition {
    // Source state name; empty for an any-state transition.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    bool canTransitionToSelf = true;
    int fromIndex = -1; // resolved by Link; -1 for any-state
    int toIndex = -1;
};

struct AnimatorState {
    std::string name;
    std::string clipName;
    std::shared_ptr<AnimationClip> clip; // resolved by Link (may stay null)
    float speed = 1.0f;
    std::string speedParameter;
    int speedParameterIndex = -1;
};

struct AnimatorLayer {
    std::string name = "Base";
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultStateIndex = 0;

    int FindState(std::string_view stateName) const;
};

// Shared by every animator that uses it; an animator never changes its controller.
class AnimatorController {
public:
    virtual ~AnimatorController() = default;

    // Reads a controller file. Null, with an error line naming the file and the problem,
    // when it cannot be read or is not a valid controller.
    static std::shared_ptr<AnimatorController> Load(const std::string &path);
    // The image files a controller file's clips draw from (their atlases' sheets and single
    // images), resolved as Load resolves them, for decoding ahead; nothing is logged.
    static std::vector<std::string> ImageFiles(const std::string &path);
    // Parses controller JSON; paths in it are relative to folder. Throws
    // Marrowbeat::FormatError (file, position, what was expected).
    static std::shared_ptr<AnimatorController>
    Parse(std::string_view json, const std::string &folder, const std::string &sourceName);

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::vector<AnimatorLayer> layers;

    // Resolves names to indices after the fields were filled in code; throws
    // std::invalid_argument naming the state or parameter that does not exist.
    void Link();

    int FindParameter(std::string_view parameterName) const;
    std::shared_ptr<AnimationClip> FindClip(std::string_view clipName) const;
    // Bumped by changes that animators must notice (an override set changing a clip).
    unsigned revision() const { return revision_; }

protected:
    unsigned revision_ = 1;
};

} // namespace Engine
