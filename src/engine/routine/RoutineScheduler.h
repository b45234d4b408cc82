// Runs the routines of every component: starts, per-frame resumption, stopping.
#pragma once

#include "engine/routine/Routine.h"

#include <cstddef>

namespace Engine::detail {

// Not for game code: Component and the frame loop use it.
class RoutineScheduler final {
public:
    RoutineScheduler() = delete;

    static RoutineHandle Start(Component &owner,
                               std::coroutine_handle<Routine::promise_type> frame);
    // Stopping while a routine runs (a routine stopping itself or another) takes effect
    // as soon as the running routine waits again.
    static void Stop(Component &owner, RoutineHandle handle);
    static void StopAll(Component &owner);
    // Immediately, whatever runs (a component being freed).
    static void StopAllNow(Component &owner);
    static int Count(const Component &owner);

    // The frame loop's "resume routines" step.
    static void ResumeAll();

    static void Schedule(RoutineCore &core);
    static void Unschedule(RoutineCore &core);
    static void Resume(RoutineCore &core);
    static size_t scheduledCount();
    static bool isResuming();
    static RoutineCore *&RoutinesOf(Component &owner);
};

} // namespace Engine::detail
