// The stopwatch and frame times on the manual clock are exact.
#include "common/EngineFixture.h"

#include "engine/time/Clock.h"
#include "engine/time/Stopwatch.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using StopwatchTest = MbTest::EngineFixture;

// Runs frames of 1/60 s on the fixture's manual clock and compares elapsed and frame times with
// values worked out by hand. Step moves the clock, then the stopwatch or the Time fields are read.
// Nothing waits on real time, so the expected numbers hold on a slow machine too.
TEST_F(StopwatchTest, CountsWholeMillisecondsOfTheManualClock) {
    Stopwatch sw;
    EXPECT_FALSE(sw.IsRunning());
    EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
    sw.Start();
    Step(1);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 16); // 16.67 ms, whole milliseconds only
    Step(2);
    // Three frames make 50 ms, while three truncated 16s would give 48, so the fraction must
    // survive between reads.
    EXPECT_EQ(sw.ElapsedMilliseconds(), 50);
    Step(57);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 1000);
}

TEST_F(StopwatchTest, StopResumeRestartReset) {
    Stopwatch sw;
    sw.Start();
    Step(6); // 100 ms
    sw.Stop();
    Step(6);
    // Counting the six frames run while stopped would give 200.
    EXPECT_EQ(sw.ElapsedMilliseconds(), 100);
    sw.Start(); // resumes
    Step(3);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 150);
    sw.Start(); // already running: no change
    EXPECT_EQ(sw.ElapsedMilliseconds(), 150);
    sw.Restart();
    EXPECT_TRUE(sw.IsRunning());
    EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
    Step(3);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 50);
    sw.Reset();
    EXPECT_FALSE(sw.IsRunning());
    Step(3);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
}

TEST_F(StopwatchTest, FrameTimesFollowTheStepAndTheScale) {
    Step(1);
    EXPECT_EQ(Time::frameCount, 1);
    EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 60.0f);
    Time::timeScale = 0.5f;
    Step(60);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.5f / 60.0f);
    EXPECT_NEAR(Time::unscaledTime, 61.0 / 60.0, 1e-9);
    // One frame at full speed, then 60 at half speed, which add 60 * 0.5 / 60 = 0.5 s.
    EXPECT_NEAR(Time::time, 1.0 / 60.0 + 0.5, 1e-9);
    Time::timeScale = 0.0f;
    Step(10);
    EXPECT_NEAR(Time::time, 1.0 / 60.0 + 0.5, 1e-9);
    // 1 + 60 + 10: frames are counted even while a scale of zero holds time still.
    EXPECT_EQ(Time::frameCount, 71);
}

TEST_F(StopwatchTest, ManualClockAdvancesOnlyWithFrames) {
    int64_t before = Clock::Milliseconds();
    Stopwatch sw = Stopwatch::StartNew();
    Clock::AdvanceManual(0.25);
    EXPECT_EQ(Clock::Milliseconds() - before, 250);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 250);
}

} // namespace
