// Runs an animator controller on an object: states, parameters, transitions, clip events.
#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Each frame, in the animation phase after LateUpdate, every active and enabled animator
// moves on by the frame's game time (unscaled time when updateUnscaled is set), takes at
// most one transition per layer, fires the clip events it passed, and shows the current
// frame on the object's SpriteRenderer (or UI Image).
//
// Disabling the animator (or its object) returns it to its default states and parameter
// values; values set while it is disabled are kept for when it is enabled again.
class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    // Assigning another controller restarts the animator on it (checked every frame and on
    // every call below).
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1.0f;
    bool updateUnscaled = false;

    // Starts the state at once from normalizedTime (0..1 of its clip), even if it is
    // already playing. Layer -1: the first layer that has the state. Unknown states log
    // a warning.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);

    void SetBool(std::string_view parameter, bool value);
    void SetInteger(std::string_view parameter, int value);
    void SetFloat(std::string_view parameter, float value);
    void SetTrigger(std::string_view parameter);
    void ResetTrigger(std::string_view parameter);
    bool GetBool(std::string_view parameter) const;
    int GetInteger(std::string_view parameter) const;
    float GetFloat(std::string_view parameter) const;
    bool HasParameter(std::string_view parameter) const;

    bool HasState(std::string_view stateName, int layer = -1) const;
    std::string GetCurrentStateName(int layer = 0) const;
    bool IsInState(std::string_view stateName, int layer = 0) const;
    // Time in the current state over its clip's length (1 = one play-through; keeps
    // growing on looping clips).
    float GetCurrentNormalizedTime(int layer = 0) const;
    // Index of the frame shown by that layer, -1 without frames.
    int GetCurrentFrameIndex(int layer = 0) const;
    int layerCount() const;

    // Calls fn for every clip event with this function name. Returns an id for
    // RemoveEventHandler. Components implementing IAnimationEventReceiver hear events too.
    int AddEventHandler(std::string functionName,
                        std::function<void(const AnimationEvent &)> handler);
    void RemoveEventHandler(int id);

    // Moves the animator on by deltaSeconds now (the frame loop calls it; tests may too).
    void Tick(float deltaSeconds);
    // Ticks every active and enabled animator (the animation phase).
    static void UpdateAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerRuntime {
        int state = -1;
        float time = 0.0f; // seconds in the state (clip time)
        bool entered = false;
    };
    struct Handler {
        int id;
        std::string functionName;
        std::function<void(const AnimationEvent &)> fn;
    };

    bool Bind() const;
    void ResetToDefaults();
    void EnterState(int layer, int state, float clipTime);
    bool ConditionsHold(const AnimatorTransition &t) const;
    void ConsumeTriggers(const AnimatorTransition &t);
    bool ExitTimeReached(const AnimatorTransition &t, int layer, float prevTime) const;
    void CollectEvents(int layer, float from, float to, bool includeStart);
    void DispatchCollected();
    void Dispatch(const AnimationEvent &e);
    void Apply();
    void Warn(const std::string &text);
    int ParameterIndex(std::string_view parameter, bool warn) const;
    float StateSpeed(const AnimatorState &s) const;

    mutable std::shared_ptr<AnimatorController> bound_;
    mutable unsigned boundRevision_ = 0;
    mutable std::vector<float> values_;
    mutable std::vector<LayerRuntime> layers_;
    struct Fired {
        AnimationEvent event;
    };
    std::vector<Fired> fired_;
    std::vector<Handler> handlers_;
    int nextHandlerId_ = 1;
    std::vector<std::string> warnedNames_;
};

} // namespace Engine
