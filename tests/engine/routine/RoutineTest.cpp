// Routines: waits in game and real time, the time scale, stopping, nesting and dying.
#include "common/EngineFixture.h"

#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Runs small coroutines on a component and checks in which step each part of them ran.
// StartRoutine runs a body up to its first wait, and Step then advances the engine frame by frame
// and resumes what is due. The bodies report through a Trace held by reference, so it must outlive
// the routine writing to it. The tests compare the marks, their frame numbers or the number of
// routines still running.
class Host final : public Component {};

// The two lists grow together: frames[i] is the frame in which steps[i] was marked.
struct Trace {
    std::vector<std::string> steps;
    std::vector<int> frames;
    void Mark(std::string s) {
        steps.push_back(std::move(s));
        frames.push_back(Time::frameCount);
    }
};

Routine WaitGame(Trace &t, double s) {
    t.Mark("begin");
    co_await WaitForSeconds{s};
    t.Mark("end");
}

Routine WaitReal(Trace &t, double s) {
    t.Mark("begin");
    co_await WaitForSecondsRealtime{s};
    t.Mark("end");
}

// Ticks once when started and once per step after that, so n steps give n + 1 ticks. The counts in
// the tests below come from this.
Routine Forever(Trace &t) {
    for (;;) {
        t.Mark("tick");
        co_await NextFrame{};
    }
}

class RoutineTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        object = &CreateObject("host");
        host = &object->AddComponent<Host>();
    }
    GameObject *object = nullptr;
    Host *host = nullptr;
    Trace trace;
};

struct ScaleCase {
    const char *name;
    bool realTime;
    float timeScale;
    bool expectDone;
};

// RoutineTest already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class RoutineTimeScaleTest : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineTimeScaleTest, GameWaitsFreezeAtScaleZeroRealWaitsDoNot) {
    const ScaleCase &c = GetParam();
    Time::timeScale = c.timeScale;
    host->StartRoutine(c.realTime ? WaitReal(trace, 0.5) : WaitGame(trace, 0.5));
    // 40 frames lie between the 30 that half a second takes at full speed and the 60 it takes at
    // half speed, so the half-speed wait must still be pending.
    Step(40);
    bool done = trace.steps.size() == 2;
    EXPECT_EQ(done, c.expectDone);
    if (done) {
        // Half a second of the 1/60 s clock is 30 frames (or 60 at half speed).
        EXPECT_EQ(trace.frames[1], c.realTime || c.timeScale == 1.0f ? 30 : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineTimeScaleTest,
                         ::testing::Values(ScaleCase{"GameNormal", false, 1.0f, true},
                                           ScaleCase{"GameFrozen", false, 0.0f, false},
                                           ScaleCase{"GameHalf", false, 0.5f, false},
                                           ScaleCase{"RealNormal", true, 1.0f, true},
                                           ScaleCase{"RealWhileFrozen", true, 0.0f, true}),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST_F(RoutineTest, FrozenGameWaitResumesWhenTimeRunsAgain) {
    host->StartRoutine(WaitGame(trace, 0.25));
    // Set after the start, so "begin" is already marked and the wait is under way when time stops.
    Time::timeScale = 0.0f;
    Step(100);
    EXPECT_EQ(trace.steps.size(), 1u);
    Time::timeScale = 1.0f;
    int before = Time::frameCount;
    Step(15);
    ASSERT_EQ(trace.steps.size(), 2u);
    // The 100 frozen frames count nothing towards the wait: the full 0.25 s, 15 frames at 1/60 s,
    // is still to come.
    EXPECT_EQ(trace.frames[1], before + 15);
}

TEST_F(RoutineTest, FirstPartRunsAtOnceAndZeroWaitStillTakesAFrame) {
    host->StartRoutine(WaitGame(trace, 0.0));
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("begin"));
    Step();
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("begin", "end"));
}

TEST_F(RoutineTest, StopByHandleEndsOnlyThatRoutine) {
    Trace other;
    RoutineHandle a = host->StartRoutine(Forever(trace));
    host->StartRoutine(Forever(other));
    Step(2);
    host->StopRoutine(a);
    Step(3);
    // One tick at the start and two from Step(2); the other routine gets three more and reaches 6.
    EXPECT_EQ(trace.steps.size(), 3u);
    EXPECT_EQ(other.steps.size(), 6u);
    EXPECT_EQ(host->runningRoutineCount(), 1);
    host->StopRoutine(a); // already stopped: harmless
    // Also ends the routine that writes to the local trace before that trace goes out of scope.
    host->StopAllRoutines();
    Step(2);
    EXPECT_EQ(other.steps.size(), 6u);
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

struct DeathCase {
    const char *name;
    int how; // 0 destroy object, 1 destroy component, 2 deactivate object
};

class RoutineDeathTest : public RoutineTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(RoutineDeathTest, RoutineDiesWithItsOwner) {
    host->StartRoutine(Forever(trace));
    Step(2);
    switch (GetParam().how) {
    case 0:
        Destroy(*object);
        break;
    case 1:
        Destroy(*host);
        break;
    default:
        object->SetActive(false);
        break;
    }
    size_t seen = trace.steps.size();
    Step(5);
    // Destruction waits for the end of the frame, so one more tick may run first.
    EXPECT_LE(trace.steps.size(), seen + 1);
    // Counted afresh after the grace period, so that the last check can demand no further tick at
    // all.
    size_t after = trace.steps.size();
    Step(5);
    EXPECT_EQ(trace.steps.size(), after);
}

INSTANTIATE_TEST_SUITE_P(Owners, RoutineDeathTest,
                         ::testing::Values(DeathCase{"DestroyObject", 0},
                                           DeathCase{"DestroyComponent", 1},
                                           DeathCase{"Deactivate", 2}),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
    host->StartRoutine(Forever(trace));
    host->SetEnabled(false);
    Step(3);
    // The first tick plus three steps. Disabling the component differs here from deactivating its
    // object, which does end the routine.
    EXPECT_EQ(trace.steps.size(), 4u);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedWithAWarning) {
    object->SetActive(false);
    Log::Capture capture;
    RoutineHandle h = host->StartRoutine(Forever(trace));
    EXPECT_FALSE(h);
    // Calling Forever only creates the coroutine; its body waits for StartRoutine, so a refused
    // start leaves no mark.
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

// Takes a pointer to the handle because the handle is assigned only once StartRoutine returns,
// after "a" has run. The wait before "b" makes sure it is filled in when read.
Routine StopsItself(Trace &t, Host &h, RoutineHandle *self) {
    t.Mark("a");
    co_await NextFrame{};
    t.Mark("b");
    // The body is still running at this point and goes on to its next co_await, where it is not
    // resumed.
    h.StopRoutine(*self);
    co_await NextFrame{};
    t.Mark("never");
}

TEST_F(RoutineTest, RoutineCanStopItselfSafely) {
    RoutineHandle self;
    self = host->StartRoutine(StopsItself(trace, *host, &self));
    Step(4);
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("a", "b"));
}

Routine Inner(Trace &t) {
    t.Mark("inner1");
    co_await NextFrame{};
    t.Mark("inner2");
}

Routine Outer(Trace &t) {
    t.Mark("outer1");
    // The nested routine starts at once, in the same frame, and when it ends the outer one goes on
    // within that same step.
    co_await Inner(t);
    t.Mark("outer2");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    host->StartRoutine(Outer(trace));
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("outer1", "inner1"));
    Step();
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("outer1", "inner1", "inner2", "outer2"));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineEndsTheNestedOneToo) {
    Trace inner;
    // The trace is a parameter rather than a capture: a coroutine keeps its parameters in its own
    // frame, while captures stay in the lambda object and are lost with it.
    auto outer = [](Trace &t) -> Routine { co_await Forever(t); };
    host->StartRoutine(outer(inner));
    Step(2);
    host->StopAllRoutines();
    size_t seen = inner.steps.size();
    Step(3);
    EXPECT_EQ(inner.steps.size(), seen);
}

struct FakeRequest {
    bool done = false;
    bool isDone() const { return done; }
};

Routine AwaitsRequest(Trace &t, FakeRequest &r) {
    // Awaiting gives back a reference to the awaited object itself; the address comparison would
    // expose a copy.
    FakeRequest &same = co_await r;
    t.Mark(&same == &r ? "same" : "copy");
}

TEST_F(RoutineTest, AwaitingSomethingWithIsDoneWaitsForIt) {
    FakeRequest request;
    host->StartRoutine(AwaitsRequest(trace, request));
    Step(5);
    EXPECT_TRUE(trace.steps.empty());
    request.done = true;
    Step();
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("same"));
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileFollowTheirPredicate) {
    int counter = 0;
    auto r = [](Trace &t, int &n) -> Routine {
        co_await WaitUntil{[&n] { return n >= 3; }};
        t.Mark("until");
        co_await WaitWhile{[&n] { return n < 6; }};
        t.Mark("while");
    };
    host->StartRoutine(r(trace, counter));
    // The counter rises before each step, so "until" is marked in the step where it is 3 and
    // "while" where it is 6. The check at 2 is the last one before the first threshold.
    for (int i = 0; i < 10; ++i) {
        ++counter;
        Step();
        if (counter == 2) {
            EXPECT_TRUE(trace.steps.empty());
        }
    }
    EXPECT_THAT(trace.steps, ::testing::ElementsAre("until", "while"));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    auto r = []() -> Routine {
        // Waiting first makes the exception arise during Step and not inside StartRoutine. It must
        // end this routine without leaving Step, and its text must reach the log.
        co_await NextFrame{};
        throw std::runtime_error("chart missing");
    };
    Log::Capture capture;
    host->StartRoutine(r());
    Step(2);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "chart missing"));
    EXPECT_EQ(host->runningRoutineCount(), 0);
}

} // namespace
