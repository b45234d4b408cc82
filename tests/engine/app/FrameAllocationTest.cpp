// A steady frame allocates nothing: updates, routines waiting, input and pointer dispatch.
#include "common/EngineFixture.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerTarget.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Counts calls of the global operator new, runs a busy scene through a warm-up and then requires
// that 120 further frames add nothing to the count. The scene has 200 objects with two Busy
// components each, one routine per object and a single pointer target, and input is queued before
// each Step. Under the address sanitizer the macro is 0, which leaves out the replaced operators
// and makes the test skip itself.
#define MB_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MB_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef MB_COUNT_ALLOCATIONS
#define MB_COUNT_ALLOCATIONS 1
#endif

namespace {
// Atomic because operator new may run on any thread. The test uses only the difference between two
// reads, so earlier allocations do not matter.
std::atomic<long long> g_news{0};
}

#if MB_COUNT_ALLOCATIONS
// The sanitizers bring their own allocator; elsewhere the test program counts every new.
void *operator new(std::size_t size) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes must still return a non-null pointer, but malloc(0) may return
    // null, which would be taken here for exhausted memory and throw.
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
#endif

using namespace Engine;

namespace {

class Busy final : public Component {
public:
    void Update() override {
        if (Input::GetKeyDown(KeyCode::A)) {
            ++presses;
        }
        transform().localPosition.x += 1.0f;
    }
    void LateUpdate() override { ++late; }
    int presses = 0;
    int late = 0;
};

class Pad final : public Component, public IPointerTarget {
public:
    void OnEnable() override { IPointerTarget::Register(this); }
    void OnDisable() override { IPointerTarget::Unregister(this); }
    bool PointerHitTest(Vec2 p) const override { return p.x < 640; }
    int64_t PointerDepth() const override { return 0; }
    GameObject &PointerObject() override { return gameObject(); }
    void OnPointerDown(const PointerEventData &) override { ++downs; }
    int downs = 0;
};

Routine Ticker(int &ticks) {
    // The loop never ends, so the routine keeps suspending through the measured frames and
    // exercises both kinds of wait, by frame and by time.
    for (;;) {
        ++ticks;
        co_await NextFrame{};
        co_await WaitForSeconds{0.05};
    }
}

using FrameAllocationTest = MbTest::EngineFixture;

TEST_F(FrameAllocationTest, SteadyFramesAllocateNothing) {
    if (!MB_COUNT_ALLOCATIONS) {
        GTEST_SKIP() << "allocation counting is off under the sanitizers";
    }
    int ticks = 0;
    for (int i = 0; i < 200; ++i) {
        GameObject &o = CreateObject("busy");
        o.AddComponent<Busy>();
        o.AddComponent<Busy>().StartRoutine(Ticker(ticks));
    }
    Pad &pad = CreateObject("pad").AddComponent<Pad>();
    auto feed = [](int frame) {
        // The key goes down on even frames and up on odd ones. The finger repeats every four
        // frames: it begins at x = 100, moves to 101, 102 and 103, then ends in that fourth frame.
        // Each x is below 640, so the presses fall inside Pad's hit area.
        Input::QueueKey(KeyCode::A, frame % 2 == 0);
        Input::QueueFinger(0, frame % 4 == 0 ? TouchPhase::Began : TouchPhase::Moved,
                           {100.0f + static_cast<float>(frame % 4), 100.0f});
        if (frame % 4 == 3) {
            Input::QueueFinger(0, TouchPhase::Ended, {100, 100});
        }
        Input::QueueMouseMove({static_cast<float>(frame % 1280), 10});
    };
    // Warm-up: buffers reach their working sizes.
    for (int f = 0; f < 120; ++f) {
        feed(f);
        Step();
    }
    long long before = g_news.load();
    for (int f = 120; f < 240; ++f) {
        feed(f);
        Step();
    }
    long long made = g_news.load() - before;
    EXPECT_EQ(made, 0) << "allocations in 120 steady frames";
    EXPECT_GT(ticks, 200 * 10);
    // The 240 frames queue 60 finger presses; this bound shows that pointer dispatch really ran
    // and the zero count was not earned by idle frames.
    EXPECT_GT(pad.downs, 20);
}

} // namespace
