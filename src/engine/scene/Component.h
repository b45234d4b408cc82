// The base of every behaviour attached to a scene object, with its lifecycle and routines.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/PointerEventData.h"

#include <string>

namespace Engine {

class GameObject;
class Transform;
namespace detail {
class World;
}

// Lifecycle, as the engine calls it:
//  - Awake once, when the object is first active in the hierarchy (for objects made by a
//    scene builder or a template: after the whole tree is built);
//  - OnEnable each time it becomes active and enabled, OnDisable when that ends;
//  - Start once, before its first Update;
//  - Update and LateUpdate every frame while active and enabled;
//  - OnDestroy when destroyed (only if Awake ran).
// Deactivating the object stops its routines; disabling just the component does not.
class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Pointer events from the UI event system. An override handles the event; the
    // event bubbles up the parents past objects that have no override for it.
    virtual void OnPointerEnter(const PointerEventData &eventData);
    virtual void OnPointerExit(const PointerEventData &eventData);
    virtual void OnPointerDown(const PointerEventData &eventData);
    virtual void OnPointerUp(const PointerEventData &eventData);
    virtual void OnPointerClick(const PointerEventData &eventData);
    virtual void OnDrag(const PointerEventData &eventData);

    GameObject &gameObject() const { return *gameObject_; }
    Transform &transform() const;
    const std::string &name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // Runs the routine until its first wait, then once per frame after Update until it
    // ends. It dies with this component, and when the object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    int runningRoutineCount() const;

    template <class T> T *GetComponent() const;

    ObjectId id() const { return id_; }
    Handle<Component> handle() const { return Handle<Component>(const_cast<Component *>(this)); }

private:
    friend class GameObject;
    friend class detail::World;
    friend class detail::RoutineScheduler;

    GameObject *gameObject_ = nullptr;
    ObjectId id_;
    detail::RoutineCore *routines_ = nullptr;
    uint32_t updateIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool activeAndEnabled_ = false;
    bool pendingBatch_ = false;
    bool destroyRequested_ = false;
    bool runsFrameUpdates_ = true;
};

} // namespace Engine

#include "engine/scene/GameObject.h"
