// The engine's bookkeeping of live components: lifecycle calls, update lists, destruction.
#pragma once

#include "engine/scene/Handle.h"

#include <cstddef>
#include <vector>

namespace Engine {
class Component;
class GameObject;
} // namespace Engine

namespace Engine::detail {

// Not for game code: the scene classes and the frame loop drive it.
class World final {
public:
    World() = delete;

    // --- component registration ------------------------------------------------------
    static void Register(Component &component);
    static void Unregister(Component &component);

    // --- lifecycle ---------------------------------------------------------------------
    // While a batch is open (scene builders, templates), new components wait: Awake and
    // OnEnable run for all of them once the outermost batch closes.
    static void BeginBatch();
    static void EndBatch();
    static bool inBatch();
    static void AddToBatch(Component &component);
    // The object's components just became part of an active hierarchy, or stopped being.
    static void SetHierarchyActive(GameObject &object, bool active);
    static void EnableComponent(Component &component);
    static void DisableComponent(Component &component);
    static void QueueStart(Component &component);

    // --- frame phases ------------------------------------------------------------------
    static void RunStarts();
    static void RunUpdate();
    static void RunLateUpdate();

    // --- destruction -------------------------------------------------------------------
    static void RequestDestroy(GameObject &object);
    static void RequestDestroy(Component &component);
    static bool hasPendingDestroys();
    // Everything requested so far (and what OnDestroy requests meanwhile).
    static void ProcessDestroys();
    // At once: OnDisable, OnDestroy, then freed (scene unloads).
    static void DestroyObjectNow(GameObject &object);
    static void DestroyComponentNow(Component &component);

    static void Compact();
    static size_t componentCount();
    // Logs an exception that escaped a game callback.
    static void ReportException(const char *where);

private:
    // Calls step on every started, active and enabled component; name is for the log.
    static void RunEach(void (Component::*step)(), const char *name);
    static void CallOnDestroyTree(GameObject &object);
    static void FreeTree(GameObject &object);
};

} // namespace Engine::detail
