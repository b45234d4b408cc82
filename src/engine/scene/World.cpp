// Lifecycle calls, the update list and deferred destruction of objects and components.
#include "engine/scene/World.h"

#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <exception>
#include <string>

namespace Engine::detail {

namespace {

// The queues hold ids, not pointers, because a queued object or component may be freed before its
// turn. LookupComponent then gives null and the entry is skipped.
struct WorldState {
    // Every live component with an Update or LateUpdate; destroyed ones leave a null
    // until Compact.
    std::vector<Component *> components;
    size_t holes = 0;
    // Counts all registered components, including those without frame updates, so it can be larger
    // than the update list.
    size_t live = 0;
    std::vector<ObjectId> pendingStarts;
    std::vector<ObjectId> batch;
    std::vector<ObjectId> batchScratch;
    int batchDepth = 0;
    std::vector<ObjectId> destroyObjects;
    std::vector<ObjectId> destroyComponents;
    std::vector<ObjectId> destroyScratch;
};

WorldState &S() {
    static WorldState state;
    return state;
}

Component *LookupComponent(ObjectId id) {
    return static_cast<Component *>(HandleTable::Lookup(id));
}

// Stops an exception at the callback that threw it, so the caller's flags and loops carry on as if
// the callback had returned.
template <class Fn> void Guarded(const char *where, Fn &&fn) {
    try {
        fn();
    } catch (...) {
        World::ReportException(where);
    }
}

} // namespace

// Call this only from inside a catch block: the bare throw picks up the exception being handled,
// and with none in flight it ends the program.
void World::ReportException(const char *where) {
    try {
        throw;
    } catch (const std::exception &e) {
        Log::Error(std::string("Exception in ") + where + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Unknown exception in ") + where);
    }
}

void World::Register(Component &component) {
    WorldState &s = S();
    ++s.live;
    if (!component.runsFrameUpdates_) {
        component.updateIndex_ = UINT32_MAX;
        return;
    }
    component.updateIndex_ = static_cast<uint32_t>(s.components.size());
    s.components.push_back(&component);
}

// The slot is set to null rather than erased, so a RunEach pass that is under way keeps its
// indices. The stored index finds the slot without a search, and the pointer comparison guards
// against clearing a slot that belongs to another component.
void World::Unregister(Component &component) {
    WorldState &s = S();
    if (component.id_.index != 0 && HandleTable::Lookup(component.id_) == &component) {
        --s.live;
    }
    uint32_t i = component.updateIndex_;
    if (i < s.components.size() && s.components[i] == &component) {
        s.components[i] = nullptr;
        ++s.holes;
    }
    component.updateIndex_ = UINT32_MAX;
    HandleTable::Release(component.id_);
}

void World::BeginBatch() {
    ++S().batchDepth;
}

bool World::inBatch() {
    return S().batchDepth > 0;
}

void World::AddToBatch(Component &component) {
    component.pendingBatch_ = true;
    S().batch.push_back(component.id_);
}

// Inner calls only lower the depth. With two open batches the first call goes from 2 to 1 and
// returns, and the second reaches 0 and does the work. A call with no open batch does nothing.
void World::EndBatch() {
    WorldState &s = S();
    if (s.batchDepth == 0 || --s.batchDepth > 0) {
        return;
    }
    // The batch may grow while it is worked off (Awake adding components does not,
    // since the batch is closed, but a builder called from Awake might open a new one).
    std::vector<ObjectId> &work = s.batchScratch;
    work.clear();
    work.swap(s.batch);
    // All flags are cleared before the first Awake runs. Otherwise an Awake that activates another
    // object of the batch would find its components still marked, and EnableComponent would return
    // at once.
    for (ObjectId id : work) {
        if (Component *c = LookupComponent(id)) {
            c->pendingBatch_ = false;
        }
    }
    for (size_t i = 0; i < work.size(); ++i) {
        // Looked up again because an earlier callback may have destroyed it. Components on
        // inactive objects are passed over here and get their Awake when SetHierarchyActive
        // reaches them.
        Component *c = LookupComponent(work[i]);
        if (c != nullptr && c->gameObject().activeInHierarchy()) {
            EnableComponent(*c);
        }
    }
    work.clear();
    if (s.batchScratch.capacity() < s.batch.capacity()) {
        s.batchScratch.swap(s.batch);
        s.batch.clear();
    }
}

void World::QueueStart(Component &component) {
    if (!component.started_ && !component.startQueued_) {
        component.startQueued_ = true;
        S().pendingStarts.push_back(component.id_);
    }
}

// Awake runs once per component, OnEnable on each change to active. A component with enabled_
// false still gets Awake here, but neither OnEnable nor a queued Start.
void World::EnableComponent(Component &c) {
    if (c.pendingBatch_) {
        return;
    }
    GameObject &object = c.gameObject();
    if (!c.awoken_) {
        c.awoken_ = true;
        Guarded("Awake", [&] { c.Awake(); });
        if (!object.activeInHierarchy()) {
            return;
        }
    }
    if (c.enabled_ && !c.activeAndEnabled_ && object.activeInHierarchy()) {
        // Set before the callback, so that an OnEnable which disables its own component gets the
        // matching OnDisable. The check after the callback then keeps it out of the start queue.
        c.activeAndEnabled_ = true;
        Guarded("OnEnable", [&] { c.OnEnable(); });
        if (c.activeAndEnabled_) {
            QueueStart(c);
        }
    }
}

void World::DisableComponent(Component &c) {
    if (c.activeAndEnabled_) {
        c.activeAndEnabled_ = false;
        Guarded("OnDisable", [&] { c.OnDisable(); });
    }
}

// Activation runs an object's components before its children and skips a child whose activeSelf_
// is false, with all below it. Deactivation needs no such test, since an already inactive child
// returns at the top. Sizes are read again on each turn because callbacks may add to the lists.
void World::SetHierarchyActive(GameObject &object, bool active) {
    if (object.activeInHierarchy_ == active) {
        return;
    }
    object.activeInHierarchy_ = active;
    if (active) {
        for (size_t i = 0; i < object.components_.size(); ++i) {
            if (!object.activeInHierarchy_) {
                return;
            }
            EnableComponent(*object.components_[i]);
        }
        for (size_t i = 0; i < object.transform_.children_.size(); ++i) {
            if (!object.activeInHierarchy_) {
                return;
            }
            GameObject &child = object.transform_.children_[i]->gameObject();
            if (child.activeSelf_) {
                SetHierarchyActive(child, true);
            }
        }
    } else {
        for (size_t i = 0; i < object.components_.size(); ++i) {
            Component &c = *object.components_[i];
            DisableComponent(c);
            // Runs for disabled components too, for which DisableComponent does nothing.
            c.StopAllRoutines();
        }
        for (size_t i = 0; i < object.transform_.children_.size(); ++i) {
            SetHierarchyActive(object.transform_.children_[i]->gameObject(), false);
        }
    }
}

void World::RunStarts() {
    WorldState &s = S();
    // Starts may enable more components; those start in this same pass.
    for (size_t i = 0; i < s.pendingStarts.size(); ++i) {
        Component *c = LookupComponent(s.pendingStarts[i]);
        if (c == nullptr) {
            continue;
        }
        // Cleared even when Start is not run, so a component disabled while waiting can be queued
        // again by its next EnableComponent.
        c->startQueued_ = false;
        if (c->activeAndEnabled_ && !c->started_) {
            c->started_ = true;
            Guarded("Start", [&] { c->Start(); });
        }
    }
    s.pendingStarts.clear();
}

void World::RunEach(void (Component::*step)(), const char *name) {
    std::vector<Component *> &list = S().components;
    // Components added during the pass wait for their Start in the next frame.
    const size_t n = list.size();
    // Each slot is read afresh, since a step may add components and move the storage, or null a
    // slot. Compact must not run from within a step: it shortens the list while n stays as it was.
    for (size_t i = 0; i < n; ++i) {
        Component *c = list[i];
        if (c != nullptr && c->activeAndEnabled_ && c->started_) {
            try {
                (c->*step)();
            } catch (...) {
                ReportException(name);
            }
        }
    }
}

void World::RunUpdate() {
    RunEach(&Component::Update, "Update");
}

void World::RunLateUpdate() {
    RunEach(&Component::LateUpdate, "LateUpdate");
}

void World::RequestDestroy(GameObject &object) {
    if (object.destroyRequested_) {
        return;
    }
    object.destroyRequested_ = true;
    S().destroyObjects.push_back(object.id_);
}

void World::RequestDestroy(Component &component) {
    if (component.destroyRequested_) {
        return;
    }
    component.destroyRequested_ = true;
    S().destroyComponents.push_back(component.id_);
}

bool World::hasPendingDestroys() {
    return !S().destroyObjects.empty() || !S().destroyComponents.empty();
}

// Requests made by callbacks land in the queues just emptied by the swap. An object requested by a
// component's OnDestroy goes in the same round, a component requested during the object half in
// the next. The round limit ends a chain that keeps requesting more; the remainder stays queued
// for the next call.
void World::ProcessDestroys() {
    WorldState &s = S();
    // OnDestroy may ask for more destruction; keep going until nothing is left.
    for (int round = 0; round < 1000 && hasPendingDestroys(); ++round) {
        std::vector<ObjectId> &work = s.destroyScratch;
        work.clear();
        work.swap(s.destroyComponents);
        for (ObjectId id : work) {
            if (Component *c = LookupComponent(id)) {
                DestroyComponentNow(*c);
            }
        }
        work.clear();
        work.swap(s.destroyObjects);
        for (ObjectId id : work) {
            if (auto *o = static_cast<GameObject *>(HandleTable::Lookup(id))) {
                DestroyObjectNow(*o);
            }
        }
        work.clear();
    }
}

// OnDisable runs through the whole tree before the first OnDestroy, and nothing is freed until
// both are done. The handle is tested after each set of callbacks, because one of them may already
// have destroyed this object.
void World::DestroyObjectNow(GameObject &object) {
    Handle<GameObject> keep(object);
    object.destroyRequested_ = true;
    if (object.activeInHierarchy_) {
        SetHierarchyActive(object, false);
    }
    if (!keep) {
        return;
    }
    CallOnDestroyTree(object);
    if (!keep) {
        return;
    }
    // FreeTree unlinks descendants only, so the object's own link to its parent has to be cut here
    // first.
    object.transform_.DetachFromParentList();
    FreeTree(object);
}

void World::DestroyComponentNow(Component &component) {
    GameObject &object = component.gameObject();
    component.destroyRequested_ = true;
    DisableComponent(component);
    component.StopAllRoutines();
    if (component.awoken_) {
        component.awoken_ = false;
        Guarded("OnDestroy", [&] { component.OnDestroy(); });
    }
    auto &comps = object.components_;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() == &component) {
            // Taken out of the list before it is freed, so the destructor never runs while the
            // object still lists the component.
            std::unique_ptr<Component> owned = std::move(comps[i]);
            comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(i));
            Unregister(*owned);
            owned.reset();
            return;
        }
    }
}

// Closes the gaps while keeping the order. With A, null, B the result is A, B; B's index changes
// from 2 to 1, which Unregister needs to find its slot.
void World::Compact() {
    WorldState &s = S();
    if (s.holes == 0) {
        return;
    }
    size_t out = 0;
    for (size_t i = 0; i < s.components.size(); ++i) {
        if (Component *c = s.components[i]) {
            c->updateIndex_ = static_cast<uint32_t>(out);
            s.components[out++] = c;
        }
    }
    s.components.resize(out);
    s.holes = 0;
}

void World::CallOnDestroyTree(GameObject &object) {
    for (size_t i = 0; i < object.components().size(); ++i) {
        Component *c = object.components()[i].get();
        c->StopAllRoutines();
        if (c->awoken_) {
            // Cleared before the callback, so a second visit to this component cannot run
            // OnDestroy again.
            c->awoken_ = false;
            Guarded("OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    for (size_t i = 0; i < object.transform().children().size(); ++i) {
        CallOnDestroyTree(object.transform().children()[i]->gameObject());
    }
}

void World::FreeTree(GameObject &object) {
    // Children first, so no child outlives the parent it points to.
    while (!object.transform().children_.empty()) {
        Transform *child = object.transform().children_.back();
        object.transform().children_.pop_back();
        child->parent_ = nullptr;
        FreeTree(child->gameObject());
    }
    auto &comps = object.components_;
    while (!comps.empty()) {
        std::unique_ptr<Component> c = std::move(comps.back());
        comps.pop_back();
        // Stopped once more because an OnDestroy may have started new routines since
        // CallOnDestroyTree.
        c->StopAllRoutines();
        World::Unregister(*c);
        c.reset();
    }
    HandleTable::Release(object.id_);
    Scene &scene = *object.scene_;
    std::unique_ptr<GameObject> owned = scene.Release(object);
    owned.reset();
}

size_t World::componentCount() {
    return S().live;
}

} // namespace Engine::detail
