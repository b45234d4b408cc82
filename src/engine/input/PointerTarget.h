// The hit-test interface through which UI elements receive pointer events.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace Engine {

class GameObject;

// A UI element (image, text, button...) implements this and registers itself while it is
// enabled. Pointer events go to the topmost target under the pointer (largest depth; among
// equal depths the one registered last) and bubble from its object up to the first
// ancestor with a component that handles them.
class IPointerTarget {
public:
    virtual ~IPointerTarget() = default;

    // Screen pixels of the 1280x720 logical screen, origin top-left, y down.
    virtual bool PointerHitTest(Vec2 screenPosition) const = 0;
    // Larger is drawn later, so it is hit first.
    virtual int64_t PointerDepth() const = 0;
    // The object whose components receive the events.
    virtual GameObject &PointerObject() = 0;

    // Call from OnEnable / OnDisable. Registering twice is harmless; a component target
    // that is destroyed without unregistering is dropped, never called.
    static void Register(IPointerTarget *target);
    static void Unregister(IPointerTarget *target);
};

} // namespace Engine
