// Routine frames, their waits and the scheduler that resumes them once per frame.
#include "engine/routine/Routine.h"

#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace Engine {

namespace detail {

namespace {

// Keeps started routines in one flat list and walks it once per frame, resuming those whose wait
// is over. A start runs the body at once up to its first wait; the wait calls store their
// condition in the RoutineCore, and ResumeAll later tests it through Ready. AfterResume then frees
// a finished top-level routine or lets the parent of a finished nested one go on. Stops requested
// while a routine is on the stack are queued, and carried out once no resume is active. All of
// this shares one state without locks, so calls must come from one thread.
struct SchedulerState {
    std::vector<RoutineCore *> entries;
    // Number of null slots in entries; scheduledCount subtracts it, so it must change with every
    // slot cleared.
    size_t holes = 0;
    // Counts nested Resume calls, since a running routine can start others. Above 0, some frame is
    // on the stack and stops are queued.
    int resumeDepth = 0;
    // True while ResumeAll walks the list, which must then keep its length.
    bool inPass = false;
    // Starts at 1 because an id of 0 marks an empty handle. Ids are not reused, so an old handle
    // cannot match a newer routine.
    uint64_t nextId = 1;
    std::vector<RoutineCore *> deferredStops;
};

SchedulerState &S() {
    static SchedulerState state;
    return state;
}

// Coroutine frames of one size class are recycled: starting a routine then costs no call
// into the general allocator in steady state.
struct FramePool {
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 16;
    struct FreeNode {
        FreeNode *next;
    };
    FreeNode *heads[kClasses] = {};

    // Rounds up to whole granules: 64 bytes give class 1, 65 give class 2 (a 128-byte block).
    // Sizes above 960 give 16 or more and bypass the pool.
    static std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }
};

FramePool &Pool() {
    // Never freed: frames may be released during static destruction.
    static FramePool *pool = new FramePool;
    return *pool;
}

// Absorbs rounding in summed times: with resumeAt 2.5, a clock at 2.4999999995 already counts as
// due.
constexpr double kTimeEpsilon = 1e-9;

bool Ready(const RoutineCore &c) {
    // Keeps a routine that has just begun to wait from being resumed again in the same frame, even
    // with a wait of 0 seconds.
    if (Time::frameCount <= c.waitFrame) {
        return false;
    }
    switch (c.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameSeconds:
        return Time::time + kTimeEpsilon >= c.resumeAt;
    case WaitKind::RealSeconds:
        return Time::unscaledTime + kTimeEpsilon >= c.resumeAt;
    case WaitKind::Poll:
        return c.poll(c.pollTarget);
    case WaitKind::Child:
        // AfterResume normally resumes the parent directly. This test serves a child marked
        // finished elsewhere, as when its wait condition threw.
        return c.awaitedChild == nullptr || c.awaitedChild->finished;
    }
    return true;
}

void LinkToOwner(RoutineCore &core, Component &owner) {
    core.owner = &owner;
    core.ownerPrev = nullptr;
    RoutineCore *&head = RoutineScheduler::RoutinesOf(owner);
    core.ownerNext = head;
    if (head != nullptr) {
        head->ownerPrev = &core;
    }
    head = &core;
}

void UnlinkFromOwner(RoutineCore &core) {
    // Nested routines carry an owner but are never in its list. Without the isChild test, their
    // null links would overwrite the owner's list head with null.
    if (core.owner == nullptr || core.isChild) {
        return;
    }
    if (core.ownerPrev != nullptr) {
        core.ownerPrev->ownerNext = core.ownerNext;
    } else {
        RoutineScheduler::RoutinesOf(*core.owner) = core.ownerNext;
    }
    if (core.ownerNext != nullptr) {
        core.ownerNext->ownerPrev = core.ownerPrev;
    }
    core.ownerPrev = core.ownerNext = nullptr;
}

// Frees a top-level routine's frame; nested routines in it go with it.
void DestroyTopLevel(RoutineCore &core) {
    UnlinkFromOwner(core);
    // The core's destructor unlinks again; with the links already null, a remaining owner would
    // make it empty the whole list.
    core.owner = nullptr;
    // The core lives inside the frame being destroyed, so the handle is copied out first.
    std::coroutine_handle<> frame = core.frame;
    frame.destroy();
}

void RequestStop(RoutineCore &core) {
    SchedulerState &s = S();
    // Queues a core at most once, however often it is stopped.
    if (core.stopRequested) {
        return;
    }
    if (s.resumeDepth > 0) {
        core.stopRequested = true;
        s.deferredStops.push_back(&core);
    } else {
        DestroyTopLevel(core);
    }
}

void FlushDeferredStops() {
    SchedulerState &s = S();
    if (s.resumeDepth > 0) {
        return;
    }
    // A destroyed core removes itself from this list, so each entry is live or null.
    for (size_t i = 0; i < s.deferredStops.size(); ++i) {
        if (RoutineCore *c = s.deferredStops[i]) {
            s.deferredStops[i] = nullptr;
            // With the flag cleared, the destructor skips its search of this list.
            c->stopRequested = false;
            DestroyTopLevel(*c);
        }
    }
    s.deferredStops.clear();
}

// Closes the holes while keeping the order: [A, null, B] becomes [A, B] and B's index drops from 2
// to 1. Moving slots during a resume would break the walk, hence the depth check.
void Compact() {
    SchedulerState &s = S();
    if (s.holes == 0 || s.resumeDepth > 0) {
        return;
    }
    size_t out = 0;
    for (RoutineCore *c : s.entries) {
        if (c != nullptr) {
            c->schedIndex = static_cast<uint32_t>(out);
            s.entries[out++] = c;
        }
    }
    s.entries.resize(out);
    s.holes = 0;
}

// Climbs the chain of nested routines: if C ends and B was waiting on it, B runs now, and if B
// ends too, its parent A follows in the same pass.
void AfterResume(RoutineCore &core) {
    if (!core.finished) {
        return;
    }
    if (core.isChild) {
        // The parent's awaiter owns the frame and frees it when the parent goes on, which
        // it does at once, so a nested routine costs its parent no extra frame.
        RoutineScheduler::Unschedule(core);
        // Read before the parent resumes, because resuming it frees this core's frame.
        RoutineCore *parent = core.parent;
        if (parent != nullptr && parent->wait == WaitKind::Child && parent->awaitedChild == &core &&
            !parent->stopRequested && parent->schedIndex != UINT32_MAX) {
            parent->awaitedChild = nullptr;
            RoutineScheduler::Resume(*parent);
            AfterResume(*parent);
        }
    } else if (!core.stopRequested) {
        DestroyTopLevel(core);
    }
}

} // namespace

// Runs whenever a frame is destroyed, even one never started, for which each step does nothing.
// Clearing the queued stop matters when StopAllNow frees a routine whose stop is still pending.
RoutineCore::~RoutineCore() {
    RoutineScheduler::Unschedule(*this);
    if (stopRequested) {
        for (RoutineCore *&c : S().deferredStops) {
            if (c == this) {
                c = nullptr;
            }
        }
    }
    UnlinkFromOwner(*this);
}

void RoutineCore::WaitNextFrame() {
    wait = WaitKind::NextFrame;
    waitFrame = Time::frameCount;
}

// The due time is fixed here: at time 3.0, a wait of 0.5 is due at 3.5, and the first frame at or
// past that resumes it.
void RoutineCore::WaitGame(double seconds) {
    wait = WaitKind::GameSeconds;
    waitFrame = Time::frameCount;
    resumeAt = Time::time + seconds;
}

void RoutineCore::WaitReal(double seconds) {
    wait = WaitKind::RealSeconds;
    waitFrame = Time::frameCount;
    resumeAt = Time::unscaledTime + seconds;
}

// Only the pointer is kept, so target must stay alive until the wait ends. Ready calls fn at most
// once per pass.
void RoutineCore::WaitPoll(bool (*fn)(const void *), const void *target) {
    wait = WaitKind::Poll;
    waitFrame = Time::frameCount;
    poll = fn;
    pollTarget = target;
}

void RoutineCore::WaitChild(RoutineCore &childCore) {
    wait = WaitKind::Child;
    // A nested routine that ends this frame lets its parent go on in the same pass.
    waitFrame = Time::frameCount - 1;
    awaitedChild = &childCore;
}

// Called from the awaiter's await_ready while the parent is still running. Returning true means
// the parent never suspends; false leads to await_suspend, which calls WaitChild. Either way the
// awaiter keeps the frame.
bool StartChildRoutine(RoutineCore &parent, RoutineCore &childCore) {
    childCore.owner = parent.owner;
    childCore.parent = &parent;
    childCore.isChild = true;
    childCore.id = S().nextId++;
    childCore.frame = std::coroutine_handle<Routine::promise_type>::from_promise(
        static_cast<Routine::promise_type &>(childCore));
    RoutineScheduler::Schedule(childCore);
    RoutineScheduler::Resume(childCore);
    if (childCore.finished) {
        RoutineScheduler::Unschedule(childCore);
        return true;
    }
    return false;
}

RoutineHandle RoutineScheduler::Start(Component &owner,
                                      std::coroutine_handle<Routine::promise_type> frame) {
    RoutineCore &core = frame.promise();
    core.frame = frame;
    core.id = S().nextId++;
    // Copied before the body runs, since a routine that ends at once has its frame freed by
    // AfterResume below.
    RoutineHandle handle{core.id};
    LinkToOwner(core, owner);
    Schedule(core);
    Resume(core);
    AfterResume(core);
    FlushDeferredStops();
    return handle;
}

void RoutineScheduler::Stop(Component &owner, RoutineHandle handle) {
    if (!handle) {
        return;
    }
    for (RoutineCore *c = owner.routines_; c != nullptr; c = c->ownerNext) {
        if (c->id == handle.id) {
            RequestStop(*c);
            return;
        }
    }
}

// The successor is read before RequestStop, which may free the current core on the spot.
void RoutineScheduler::StopAll(Component &owner) {
    RoutineCore *c = owner.routines_;
    while (c != nullptr) {
        RoutineCore *next = c->ownerNext;
        RequestStop(*c);
        c = next;
    }
}

// Each call unlinks the list head, which is what moves the loop on.
void RoutineScheduler::StopAllNow(Component &owner) {
    while (owner.routines_ != nullptr) {
        DestroyTopLevel(*owner.routines_);
    }
}

int RoutineScheduler::Count(const Component &owner) {
    int n = 0;
    for (RoutineCore *c = owner.routines_; c != nullptr; c = c->ownerNext) {
        if (!c->stopRequested) {
            ++n;
        }
    }
    return n;
}

void RoutineScheduler::Schedule(RoutineCore &core) {
    SchedulerState &s = S();
    core.schedIndex = static_cast<uint32_t>(s.entries.size());
    s.entries.push_back(&core);
}

// Checks that the slot still holds this core, so a repeated call does nothing. Clearing the slot
// instead of erasing it keeps the other cores' indexes valid.
void RoutineScheduler::Unschedule(RoutineCore &core) {
    SchedulerState &s = S();
    if (core.schedIndex < s.entries.size() && s.entries[core.schedIndex] == &core) {
        if (core.schedIndex + 1 == s.entries.size() && s.resumeDepth == 0 && !s.inPass) {
            // The newest routine ending first (a routine that finishes at once) leaves no
            // hole behind.
            s.entries.pop_back();
        } else {
            s.entries[core.schedIndex] = nullptr;
            ++s.holes;
        }
    }
    core.schedIndex = UINT32_MAX;
}

// The wait is reset first, as the body sets its next one before control returns. Exceptions from
// the body end in unhandled_exception, so the depth is always lowered again.
void RoutineScheduler::Resume(RoutineCore &core) {
    SchedulerState &s = S();
    core.wait = WaitKind::None;
    ++s.resumeDepth;
    core.frame.resume();
    --s.resumeDepth;
}

void RoutineScheduler::ResumeAll() {
    SchedulerState &s = S();
    // Routines started during this pass have already run their first part.
    const size_t n = s.entries.size();
    s.inPass = true;
    for (size_t i = 0; i < n; ++i) {
        RoutineCore *c = s.entries[i];
        if (c == nullptr || c->stopRequested || c->finished) {
            continue;
        }
        bool ready = false;
        try {
            ready = Ready(*c);
        } catch (...) {
            Log::Error("A routine's wait condition threw; the routine is stopped");
            RoutineCore *top = c;
            if (!top->isChild) {
                RequestStop(*top);
            } else {
                // Only the nested routine ends: its parent finds it finished at its next visit and
                // goes on, and the parent's awaiter frees the frame.
                top->finished = true;
                Unschedule(*top);
            }
            continue;
        }
        if (!ready) {
            continue;
        }
        Resume(*c);
        // The body may have caused its own frame to be freed, which clears the slot. Comparing the
        // slot avoids reading the dead core.
        if (s.entries[i] == c) {
            AfterResume(*c);
        }
    }
    s.inPass = false;
    // Stops come before compaction because they can leave new holes.
    FlushDeferredStops();
    Compact();
}

size_t RoutineScheduler::scheduledCount() {
    return S().entries.size() - S().holes;
}

bool RoutineScheduler::isResuming() {
    return S().resumeDepth > 0;
}

// Returns a reference so that the list helpers above can replace the head, which is private to
// Component.
RoutineCore *&RoutineScheduler::RoutinesOf(Component &owner) {
    return owner.routines_;
}

} // namespace detail

// Once this returns, the coroutine reaches its final suspend and counts as finished, so a parent
// waiting on it continues as after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception &e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

void *Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = detail::FramePool::ClassOf(size);
    if (cls < detail::FramePool::kClasses) {
        detail::FramePool &pool = detail::Pool();
        if (detail::FramePool::FreeNode *n = pool.heads[cls]) {
            pool.heads[cls] = n->next;
            return n;
        }
        // Allocates the full class size, not just the requested bytes, so the block fits any later
        // frame of that class.
        return ::operator new(cls *detail::FramePool::kGranule);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void *p, std::size_t size) noexcept {
    std::size_t cls = detail::FramePool::ClassOf(size);
    if (cls < detail::FramePool::kClasses) {
        detail::FramePool &pool = detail::Pool();
        // The dead frame's first bytes become the list node; the block stays in the pool for
        // reuse.
        auto *n = static_cast<detail::FramePool::FreeNode *>(p);
        n->next = pool.heads[cls];
        pool.heads[cls] = n;
        return;
    }
    ::operator delete(p);
}

// Frees a frame that was never handed to the scheduler; after Release the handle is empty and
// nothing happens.
void Routine::Destroy() {
    if (frame_) {
        auto f = std::exchange(frame_, {});
        f.destroy();
    }
}

} // namespace Engine
