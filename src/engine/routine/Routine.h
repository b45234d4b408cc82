// Routines: C++20 coroutines started on a component, resumed once per frame, dying with it.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace Engine {

class Component;
class Routine;

// Returned by Component::StartRoutine; StopRoutine takes it. Stays harmless after the
// routine has ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle &) const = default;
};

// --- waits ------------------------------------------------------------------------------
// Every wait lasts at least until the next frame.

// Game seconds: freezes while Time::timeScale is 0.
struct WaitForSeconds {
    double seconds = 0.0;
};
// Clock seconds, whatever the time scale.
struct WaitForSecondsRealtime {
    double seconds = 0.0;
};
// Resumes in the next frame.
struct NextFrame {};
// Resumes in the first frame in which the predicate is true.
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

// Anything with isDone() can be awaited: the routine resumes in the first frame in which
// it reports done (a web request, a clip loading...). If it is already done, co_await
// does not wait. co_await on an lvalue gives the object back.
template <class T>
concept RoutineAwaitable = requires(const T &t) {
    { t.isDone() } -> std::convertible_to<bool>;
};

namespace detail {

class RoutineScheduler;

enum class WaitKind : uint8_t { None, NextFrame, GameSeconds, RealSeconds, Poll, Child };

// The state the scheduler needs of every routine frame (the base of the promise).
struct RoutineCore {
    std::coroutine_handle<> frame;
    Component *owner = nullptr;
    uint64_t id = 0;
    // The owner's list of its top-level routines.
    RoutineCore *ownerPrev = nullptr;
    RoutineCore *ownerNext = nullptr;
    // Position in the scheduler's list; UINT32_MAX when not scheduled.
    uint32_t schedIndex = UINT32_MAX;
    WaitKind wait = WaitKind::None;
    bool isChild = false;
    bool stopRequested = false;
    bool finished = false;
    int waitFrame = 0;
    double resumeAt = 0.0;
    bool (*poll)(const void *) = nullptr;
    const void *pollTarget = nullptr;
    RoutineCore *awaitedChild = nullptr;
    RoutineCore *parent = nullptr;

    ~RoutineCore();
    void WaitNextFrame();
    void WaitGame(double seconds);
    void WaitReal(double seconds);
    void WaitPoll(bool (*fn)(const void *), const void *target);
    void WaitChild(RoutineCore &childCore);
};

// Starts child inside the running routine parent; true if it already finished.
bool StartChildRoutine(RoutineCore &parent, RoutineCore &childCore);

template <class Fn> struct PredicateAwaiter {
    Fn predicate;
    bool invert;
    RoutineCore *core;
    static bool Check(const void *self) {
        auto *a = static_cast<const PredicateAwaiter *>(self);
        return static_cast<bool>(a->predicate()) != a->invert;
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) noexcept { core->WaitPoll(&Check, this); }
    void await_resume() const noexcept {}
};

} // namespace detail

// The return type of a routine function:
//   Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds{0.5}; } }
// Start it with StartRoutine(Blink()). Inside a routine, co_await Other() runs Other as
// a nested routine and continues when it ends.
class [[nodiscard]] Routine final {
public:
    struct promise_type : detail::RoutineCore {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size) noexcept;

        struct WaitAwaiter {
            promise_type *self;
            int kind;
            double seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) noexcept {
                if (kind == 0) {
                    self->WaitNextFrame();
                } else if (kind == 1) {
                    self->WaitGame(seconds);
                } else {
                    self->WaitReal(seconds);
                }
            }
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(NextFrame) { return {this, 0, 0.0}; }
        WaitAwaiter await_transform(WaitForSeconds w) { return {this, 1, w.seconds}; }
        WaitAwaiter await_transform(WaitForSecondsRealtime w) { return {this, 2, w.seconds}; }
        auto await_transform(WaitUntil w) {
            return detail::PredicateAwaiter<std::function<bool()>>{std::move(w.predicate), false,
                                                                   this};
        }
        auto await_transform(WaitWhile w) {
            return detail::PredicateAwaiter<std::function<bool()>>{std::move(w.predicate), true,
                                                                   this};
        }

        // Owns the nested routine's frame for as long as the parent waits on it.
        struct ChildAwaiter {
            promise_type *self;
            std::coroutine_handle<promise_type> nested;
            ChildAwaiter(promise_type *parent, std::coroutine_handle<promise_type> frame)
                : self(parent), nested(frame) {}
            ChildAwaiter(const ChildAwaiter &) = delete;
            ChildAwaiter &operator=(const ChildAwaiter &) = delete;
            ~ChildAwaiter() {
                if (nested) {
                    nested.destroy();
                }
            }
            bool await_ready() {
                if (!nested) {
                    return true;
                }
                return detail::StartChildRoutine(*self, nested.promise());
            }
            void await_suspend(std::coroutine_handle<>) noexcept {
                self->WaitChild(nested.promise());
            }
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine &&nestedRoutine);

        template <RoutineAwaitable T> struct PollRefAwaiter {
            promise_type *self;
            T &target;
            static bool Check(const void *p) { return static_cast<const T *>(p)->isDone(); }
            bool await_ready() const { return target.isDone(); }
            void await_suspend(std::coroutine_handle<>) noexcept {
                self->WaitPoll(&Check, &target);
            }
            T &await_resume() const noexcept { return target; }
        };
        template <RoutineAwaitable T> struct PollValueAwaiter {
            promise_type *self;
            T target;
            static bool Check(const void *p) { return static_cast<const T *>(p)->isDone(); }
            bool await_ready() const { return target.isDone(); }
            void await_suspend(std::coroutine_handle<>) noexcept {
                self->WaitPoll(&Check, &target);
            }
            T await_resume() { return std::move(target); }
        };
        template <RoutineAwaitable T> PollRefAwaiter<T> await_transform(T &target) {
            return {this, target};
        }
        template <RoutineAwaitable T>
        requires(!std::is_reference_v<T>) PollValueAwaiter<T> await_transform(T &&target) {
            return {this, std::move(target)};
        }
    };

    Routine(Routine &&other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Routine &operator=(Routine &&other) noexcept {
        if (this != &other) {
            Destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    ~Routine() { Destroy(); }

    explicit operator bool() const { return static_cast<bool>(frame_); }

private:
    friend class Component;
    friend class detail::RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
    void Destroy();
    std::coroutine_handle<promise_type> Release() { return std::exchange(frame_, {}); }

    std::coroutine_handle<promise_type> frame_;
};

inline Routine::promise_type::ChildAwaiter
Routine::promise_type::await_transform(Routine &&nestedRoutine) {
    return ChildAwaiter(this, nestedRoutine.Release());
}

} // namespace Engine
