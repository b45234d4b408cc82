// Component: enabling, the default pointer callbacks and the routine entry points.
#include "engine/scene/Component.h"

#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Engine {

namespace detail {
// Set by the default pointer callbacks: the event dispatcher learns that a component has
// no handler of its own and lets the event bubble on.
bool pointerEventUnhandled = false;
} // namespace detail

// Passes routine calls on to the scheduler and enable changes to the World, after checking whether
// the object's state allows them. The default pointer callbacks share one flag, which they raise
// to report that no override took the event. Most calls rely on the back pointer to the object,
// which is null until the component is attached.
Component::Component() = default;

// Routine cores point back to this component, so none may outlive it. Derived members are already
// gone here, so destructors of locals in those frames must not use them.
Component::~Component() {
    detail::RoutineScheduler::StopAllNow(*this);
}

Transform &Component::transform() const {
    return gameObject_->transform();
}

const std::string &Component::name() const {
    return gameObject_->name;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) {
        return;
    }
    enabled_ = value;
    // Before attachment, on an inactive object, before Awake or in a pending batch, only the flag
    // is stored.
    if (gameObject_ == nullptr || !gameObject_->activeInHierarchy() || !awoken_ || pendingBatch_) {
        return;
    }
    if (value) {
        detail::World::EnableComponent(*this);
    } else {
        detail::World::DisableComponent(*this);
    }
}

void Component::OnPointerEnter(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}
void Component::OnPointerExit(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}
void Component::OnPointerDown(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}
void Component::OnPointerUp(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}
void Component::OnPointerClick(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}
void Component::OnDrag(const PointerEventData &) {
    detail::pointerEventUnhandled = true;
}

// A refused routine has not run any of its body, and its frame is freed with the parameter. Only
// the object's activity is checked, so a disabled component can still start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine) {
        return {};
    }
    if (gameObject_ == nullptr || !gameObject_->activeInHierarchy()) {
        Log::Warning("Routine not started: object \"" +
                     (gameObject_ != nullptr ? gameObject_->name : std::string("?")) +
                     "\" is inactive");
        return {};
    }
    return detail::RoutineScheduler::Start(*this, routine.Release());
}

void Component::StopRoutine(RoutineHandle handle) {
    detail::RoutineScheduler::Stop(*this, handle);
}

void Component::StopAllRoutines() {
    detail::RoutineScheduler::StopAll(*this);
}

int Component::runningRoutineCount() const {
    return detail::RoutineScheduler::Count(*this);
}

} // namespace Engine
