// Costs of the engine core: a frame of 10,000 active components, 10,000 routines, and
// destroying 100,000 objects with a sprite each.
#include "HeadlessEngine.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted, so a benchmark can show that a steady
// frame makes none.
namespace {
// A running total over all threads: frees do not lower it, so a difference of two readings counts
// requests, not live blocks. Relaxed order is enough because no other data is published through
// it.
std::atomic<long long> g_allocations{0};
}

// Replaces the global operator. The default array form calls this one too, so container storage is
// counted; direct malloc calls and over-aligned types, which have their own overload, are not.
void *operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for exhausted memory and throw, so an
    // empty request gets one byte.
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
// The compiler may pick the sized or the unsized form, so both must hand the block back to free,
// the partner of malloc above.
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Engine;

class Empty final : public Component {
public:
    void Update() override {}
};

// Also the number of routines per round further down.
constexpr int kComponents = 10000;

// Rounds down to whole hundreds: 10,000 gives 100 objects, while 250 would give 200 components.
void MakeComponents(int count) {
    // A hundred objects of a hundred components each.
    for (int i = 0; i < count / 100; ++i) {
        GameObject &o = CreateObject("o");
        for (int k = 0; k < 100; ++k) {
            o.AddComponent<Empty>();
        }
    }
}

void BM_Frame10kEmptyUpdates(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-bench");
    if (!engine.ok) {
        state.SkipWithError("engine did not start");
        return;
    }
    MakeComponents(kComponents);
    Application::Step(); // Start() for all, then steady state
    Application::Step();
    // Read only after the warm-up frames, so creation and first-frame allocations stay out of the
    // count.
    long long allocsBefore = g_allocations.load();
    for (auto _ : state) {
        Application::Step();
    }
    long long allocs = g_allocations.load() - allocsBefore;
    // An inverted rate is time divided by items: 1,000 frames in 0.05 s are 10,000,000 updates,
    // hence 5 ns each.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(kComponents) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // A mean over the run, so one allocation in 1,000 frames shows as 0.001 rather than vanishing.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame10kEmptyUpdates)->Unit(benchmark::kMicrosecond);

// The Update pass alone, without the media systems' frame phases.
void BM_UpdatePass10kEmpty(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-bench");
    if (!engine.ok) {
        state.SkipWithError("engine did not start");
        return;
    }
    MakeComponents(kComponents);
    // One full frame first, since the loop below calls the Update pass directly and never goes
    // through Step.
    Application::Step();
    for (auto _ : state) {
        detail::World::RunUpdate();
    }
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(kComponents) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdatePass10kEmpty)->Unit(benchmark::kMicrosecond);

// A song's worth of note objects going at once (a scene unload or the end of a song).
void BM_Destroy100kSpriteObjects(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-bench");
    if (!engine.ok) {
        state.SkipWithError("engine did not start");
        return;
    }
    constexpr int kObjects = 100000;
    std::vector<GameObject *> made;
    made.reserve(kObjects);
    for (auto _ : state) {
        state.PauseTiming();
        // The old pointers name objects already destroyed in the previous round; clearing keeps
        // the reserved capacity.
        made.clear();
        for (int i = 0; i < kObjects; ++i) {
            GameObject &o = CreateObject("note");
            o.AddComponent<SpriteRenderer>();
            made.push_back(&o);
        }
        // The new objects' first frame runs while the clock is stopped, leaving only their removal
        // to be timed.
        Application::Step();
        state.ResumeTiming();
        for (GameObject *o : made) {
            Destroy(*o);
        }
        // Timed on purpose: destroyed objects go at the end of a frame, so the loop above alone
        // would miss that work. The cost of one frame is included.
        Application::Step();
    }
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(kObjects) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Fixed at three rounds, because the untimed building of 100,000 objects would make an automatic
// search for a count slow.
BENCHMARK(BM_Destroy100kSpriteObjects)->Iterations(3)->Unit(benchmark::kMillisecond);

class Host final : public Component {};

Routine OneFrame() {
    co_await NextFrame{};
}
// The co_return is what makes this a coroutine; it ends without ever waiting.
Routine Immediate() {
    co_return;
}

// Starting 10,000 routines that wait one frame, and the frame that finishes them.
void BM_Start10kRoutinesFinishNextFrame(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-bench");
    if (!engine.ok) {
        state.SkipWithError("engine did not start");
        return;
    }
    Host &host = CreateObject("host").AddComponent<Host>();
    for (auto _ : state) {
        for (int i = 0; i < kComponents; ++i) {
            host.StartRoutine(OneFrame());
        }
        detail::RoutineScheduler::ResumeAll(); // not ready yet: same frame
        // Moves on to the next frame, where the waits end, so each round starts without leftovers
        // from the last.
        Application::Step();
    }
    // Checked once after the loop, outside the timing: a routine still waiting would mean the
    // figure does not cover finishing.
    if (host.runningRoutineCount() != 0) {
        state.SkipWithError("routines did not finish");
    }
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(kComponents) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Start10kRoutinesFinishNextFrame)->Unit(benchmark::kMicrosecond);

void BM_Start10kRoutinesFinishAtOnce(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-bench");
    if (!engine.ok) {
        state.SkipWithError("engine did not start");
        return;
    }
    Host &host = CreateObject("host").AddComponent<Host>();
    // No frame is stepped here, as nothing waits for one; the time is that of starting and ending
    // alone.
    for (auto _ : state) {
        for (int i = 0; i < kComponents; ++i) {
            host.StartRoutine(Immediate());
        }
    }
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(kComponents) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Start10kRoutinesFinishAtOnce)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
