// The interface through which a component of an animated object hears its clip events.
#pragma once

#include "engine/anim/AnimationClip.h"

namespace Engine {

// A component that implements this gets every clip event of the animator on its object
// (it checks functionName itself, and ignores names that are not its own).
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent &animationEvent) = 0;
};

} // namespace Engine
