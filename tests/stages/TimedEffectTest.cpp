/*
 * Checks when timed stage effects fire and what they do, by stepping a manual clock frame by
 * frame. Each test makes an effect, calls Started() to mark time zero, then uses RunUntil() to
 * collect firing times for ExpectTimes(). All times count from that mark, so several RunUntil()
 * calls in a row continue one timeline.
 */
#include "characters/SingerTestRig.h"
#include "common/EngineFixture.h"
#include "engine/time/Time.h"
#include "stages/Quillon.h"
#include "stages/SpookyBack.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

class TimedEffectTest : public MbTest::EngineFixture {
protected:
    // Steps the manual clock until `until` seconds after the effect started and returns the
    // times (from its start) at which it fired meanwhile.
    std::vector<double> RunUntil(const TimedStageEffect &effect, double until) {
        std::vector<double> times;
        // Firings before this call are not reported again, which lets a test append the results of
        // successive calls.
        int fired = effect.firedCount();
        // The limit counts from start, not from this call: after RunUntil(5.1), RunUntil(20.1)
        // covers the next 15 seconds. With timeScale at 0 the clock stands still and this loop
        // would not end.
        while (Engine::Time::time - start < until) {
            Step(1);
            if (effect.firedCount() != fired) {
                fired = effect.firedCount();
                times.push_back(Engine::Time::time - start);
            }
        }
        return times;
    }
    void Started() {
        // One frame passes first, so the effect has started before the mark is taken.
        Step(1);
        start = Engine::Time::time;
    }
    double start = 0.0;
    static void ExpectTimes(const std::vector<double> &got, const std::vector<double> &want) {
        // A fatal check, so the loop below cannot index past a shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Firings are seen only at frame ends, hence a tolerance of two sixtieths of a second.
            EXPECT_NEAR(got[i], want[i], 2.0 / 60.0) << "firing " << i;
        }
    }
};

// 5 s after the start, then alternately 15 s and 10 s apart.
const std::vector<double> kRhythm = {5, 20, 30, 45, 55, 70};

TEST_F(TimedEffectTest, QuillonFiresOnItsRhythmAndSwapsTheWindows) {
    Engine::GameObject &win2 = Engine::CreateObject("win2");
    Engine::GameObject &win3 = Engine::CreateObject("win3");
    win2.SetActive(false);
    Engine::GameObject &aurora =
        MbTest::AnimatedObject("Aurora", MbTest::StatesController({"Idle", "quillon"}));
    auto &effect = aurora.AddComponent<Quillon>();
    effect.win2 = win2.handle();
    effect.win3 = win3.handle();
    Started();

    std::vector<double> times = RunUntil(effect, 5.1);
    ExpectTimes(times, {5});
    EXPECT_TRUE(effect.BgAnimator->IsInState("quillon"));
    EXPECT_FALSE(win3.activeSelf());
    EXPECT_TRUE(win2.activeSelf());
    // Back to Idle, so the later check for "quillon" proves that the second firing played it
    // again.
    effect.BgAnimator->Play("Idle");

    for (double t : RunUntil(effect, 20.1)) {
        times.push_back(t);
    }
    // The second firing, at 20 s, swaps the windows back.
    EXPECT_TRUE(win3.activeSelf());
    EXPECT_TRUE(effect.BgAnimator->IsInState("quillon"));
    for (double t : RunUntil(effect, 71.0)) {
        times.push_back(t);
    }
    ExpectTimes(times, kRhythm);
}

TEST_F(TimedEffectTest, SpookyBackKeepsTheSameRhythm) {
    Engine::GameObject &lightning =
        MbTest::AnimatedObject("Lightning", MbTest::StatesController({"Idle", "halloweem bg"}));
    auto &effect = lightning.AddComponent<SpookyBack>();
    Started();
    ExpectTimes(RunUntil(effect, 71.0), kRhythm);
    EXPECT_TRUE(effect.BgAnimator->IsInState("halloweem bg"));
}

TEST_F(TimedEffectTest, FrozenTimeHoldsTheEffect) {
    Engine::GameObject &lightning =
        MbTest::AnimatedObject("Lightning", MbTest::StatesController({"Idle", "halloweem bg"}));
    auto &effect = lightning.AddComponent<SpookyBack>();
    Started();
    Engine::Time::timeScale = 0.0f; // an interstitial is showing
    // Six seconds' worth of frames, more than the 5 s the first firing needs.
    Step(6 * 60);
    EXPECT_EQ(effect.firedCount(), 0);
    Engine::Time::timeScale = 1.0f;
    ExpectTimes(RunUntil(effect, 5.1), {5}); // game time stood still meanwhile
}

} // namespace
} // namespace Marrowbeat
