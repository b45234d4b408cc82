/*
 * Checks that characters move with the song: the player, the opponent and the girl flip a flag on
 * each beat, both singers hold a sung pose before idling again, and a prop plays its animation
 * every Nth beat. Two clocks are involved. Beats are produced by moving the song time with
 * NextBeat, while poses and hold times advance only with Step. Objects get animators built from
 * lists of state names, so results are read back as state names, parameters and normalized time.
 */
#include "characters/BfAnimations.h"
#include "characters/GfBop.h"
#include "characters/ReactOnBeat.h"
#include "characters/SingerTestRig.h"
#include "characters/opponentAnimations.h"
#include "common/EngineFixture.h"
#include "core/Songdata.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

const std::vector<std::string> kBfStates = {
    "Bf-Idle-static",    "BF Sing Left",    "BF Sing Down",
    "BF Sing Up",        "BF Sing Right",   "BF Sing Left Miss",
    "BF Sing Down Miss", "BF Sing Up Miss", "BF Sing Right Miss"};
const std::vector<std::string> kEnemyStates = {"Idle-Static", "Enemy Sing Left", "Enemy Sing Down",
                                               "Enemy Sing Up", "Enemy Sing Right"};

class SingerBeatTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Songdata::Initialize(120.0f); // a beat every 0.5 s
        songTime = 0.0f;
    }
    // Moves the song clock on by one beat; returns the beat number counted.
    int NextBeat() {
        // The song time is set 0.01 s beyond the beat, so rounding cannot leave it just short. The
        // fixture's own time keeps to whole beats, and the offset does not add up.
        songTime += 0.5f;
        Songdata::SetSongTime(songTime + 0.01f);
        return Songdata::beatNumber;
    }
    float songTime = 0.0f;
};

TEST_F(SingerBeatTest, FirstAndSecondBeatParameters) {
    auto &bfObject =
        MbTest::AnimatedObject("bf", MbTest::StatesController(kBfStates, "ShouldMove", true));
    auto &bf = bfObject.AddComponent<BfAnimations>();
    auto &enemyObject =
        MbTest::AnimatedObject("enemy", MbTest::StatesController(kEnemyStates, "ShouldMove", true));
    auto &enemy = enemyObject.AddComponent<opponentAnimations>();
    auto &gfObject =
        MbTest::AnimatedObject("gf", MbTest::StatesController({"Gf-Dance-Right"}, "IsLeft"));
    auto &gf = gfObject.AddComponent<GfBop>();
    Step(1);

    struct Expect {
        bool shouldMove;
        bool isLeft;
    };
    // ShouldMove starts true and isLeft starts false, and each beat flips both, so the two are
    // always opposite. Every value is checked in the component and in its animator, which must
    // agree.
    const Expect beats[] = {{false, true}, {true, false}, {false, true}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(NextBeat(), i + 1);
        EXPECT_EQ(bf.ShouldMove, beats[i].shouldMove) << "beat " << i + 1;
        EXPECT_EQ(bf.bfAnimator->GetBool("ShouldMove"), beats[i].shouldMove) << "beat " << i + 1;
        EXPECT_EQ(enemy.ShouldMove, beats[i].shouldMove) << "beat " << i + 1;
        EXPECT_EQ(enemy.enemyAnimator->GetBool("ShouldMove"), beats[i].shouldMove)
            << "beat " << i + 1;
        EXPECT_EQ(gf.isLeft, beats[i].isLeft) << "beat " << i + 1;
        EXPECT_EQ(gf.gfAnimator->GetBool("IsLeft"), beats[i].isLeft) << "beat " << i + 1;
    }
}

TEST_F(SingerBeatTest, DisabledSingerIgnoresBeats) {
    auto &bfObject =
        MbTest::AnimatedObject("bf", MbTest::StatesController(kBfStates, "ShouldMove", true));
    auto &bf = bfObject.AddComponent<BfAnimations>();
    Step(1);
    bf.SetEnabled(false);
    NextBeat();
    // The first beat passes unnoticed and the starting value stays.
    EXPECT_TRUE(bf.ShouldMove);
    bf.SetEnabled(true);
    NextBeat();
    // The flag is flipped, not worked out from the beat number. This is beat 2, which gives true
    // for a singer that heard both beats, but here it is the first flip and gives false.
    EXPECT_FALSE(bf.ShouldMove);
}

// Both singers: the pose named by a hit, kept until 0.4 s after the last of two hits.
struct PoseCase {
    const char *label;
    bool player;
    const char *first;
    const char *second;
    const char *secondState;
    const char *idleState;
};

class PoseHoldTest : public MbTest::EngineFixture,
                     public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PoseHoldTest, ReturnsToIdleOnlyAfterTheLastHit) {
    const PoseCase &c = GetParam();
    Engine::GameObject &o = MbTest::AnimatedObject(
        "singer",
        MbTest::StatesController(c.player ? kBfStates : kEnemyStates, "ShouldMove", true));
    Engine::Animator &animator = *o.GetComponent<Engine::Animator>();
    // Hides which singer is tested, so the timing below is written once for both. The lambdas hold
    // references to components, which live as long as the object does.
    std::function<void(const char *)> hit;
    if (c.player) {
        auto &bf = o.AddComponent<BfAnimations>();
        hit = [&bf](const char *name) { bf.BoyfriendPlayAnimation(name); };
    } else {
        auto &enemy = o.AddComponent<opponentAnimations>();
        // Started as a built-in opponent, so its poses go through the animator and not through
        // sprite frames.
        enemy.Initialize(false, 0);
        hit = [&enemy](const char *name) { enemy.PlayAnimation(name); };
    }
    Step(1);
    hit(c.first);
    Step(18); // 0.3 s
    hit(c.second);
    Step(1);
    EXPECT_EQ(animator.GetCurrentStateName(), c.secondState);
    // One frame into a half-second pose is about 0.03. In the case where both hits name the same
    // pose, an animation that was not restarted would already stand near 0.6.
    EXPECT_LT(animator.GetCurrentNormalizedTime(), 0.1f) << "the pose starts from its first frame";
    // The hold must count from the second hit. A timer left over from the first would have ended
    // the pose at 0.4 s, well before this point.
    Step(20); // 0.35 s after the second hit, 0.65 s after the first
    EXPECT_EQ(animator.GetCurrentStateName(), c.secondState);
    // 1 + 20 + 5 frames are 26, about 0.43 s after the second hit.
    Step(5); // past 0.4 s after the second hit
    EXPECT_EQ(animator.GetCurrentStateName(), c.idleState);
}

INSTANTIATE_TEST_SUITE_P(Singers, PoseHoldTest,
                         ::testing::Values(PoseCase{"player", true, "Sing Left", "Sing Up Miss",
                                                    "BF Sing Up Miss", "Bf-Idle-static"},
                                           PoseCase{"playerSamePose", true, "Sing Down",
                                                    "Sing Down", "BF Sing Down", "Bf-Idle-static"},
                                           PoseCase{"opponent", false, "Sing Right", "Sing Left",
                                                    "Enemy Sing Left", "Idle-Static"}),
                         [](const ::testing::TestParamInfo<PoseCase> &p) {
                             return std::string(p.param.label);
                         });

TEST_F(SingerBeatTest, ReactOnBeatEveryNthBeat) {
    struct Case {
        int beatnumber;
        std::vector<int> playsOn;
    };
    // A beatnumber of 4 plays on multiples of 4, and 3 on multiples of 3. Zero plays on every beat
    // and must not end in a division by zero.
    const Case cases[] = {{4, {4, 8}}, {0, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, {3, 6}}};
    for (const Case &c : cases) {
        // Beats are counted from 1 again for each case, so the song clock and the fixture's time
        // have to be reset together.
        Songdata::Initialize(120.0f);
        songTime = 0.0f;
        Engine::GameObject &o =
            MbTest::AnimatedObject("lamp", MbTest::StatesController({"Still", "Bop"}));
        auto &react = o.AddComponent<ReactOnBeat>();
        react.animationName = "Bop";
        react.beatnumber = c.beatnumber;
        Step(1);
        std::vector<int> played;
        for (int beat = 1; beat <= 8; ++beat) {
            NextBeat();
            if (react.animator->IsInState("Bop")) {
                played.push_back(beat);
            }
            // Without going back to Still the lamp would remain in Bop, and the next beats would
            // be counted as plays.
            react.animator->Play("Still");
        }
        EXPECT_EQ(played, c.playsOn) << "beatnumber " << c.beatnumber;
        // The lamp of this case must be gone before the next one starts, as it would go on
        // reacting to beats.
        Engine::Destroy(o);
        Step(1);
    }
}

} // namespace
} // namespace Marrowbeat

namespace Marrowbeat {
namespace {

TEST_F(SingerBeatTest, ReactOnBeatReplaysAFinishedPoseButLeavesARunningOne) {
    Engine::GameObject &o =
        MbTest::AnimatedObject("lamp", MbTest::StatesController({"Still", "Bop"}));
    auto &react = o.AddComponent<ReactOnBeat>();
    react.animationName = "Bop";
    react.beatnumber = 1;
    Step(1);
    NextBeat();
    Step(12); // 0.2 s into the half-second pose
    // About 0.4, which is 0.2 s of 0.5 s. A restart on the next beat would drop it close to 0.
    const float running = react.animator->GetCurrentNormalizedTime();
    NextBeat();
    Step(1);
    EXPECT_GT(react.animator->GetCurrentNormalizedTime(), running) << "a running pose goes on";
    // With the 13 frames before, this is about 0.88 s, past the end of the pose. Normalized time
    // then reads 1 or more, which marks it as finished.
    Step(40); // the pose has played out
    ASSERT_GE(react.animator->GetCurrentNormalizedTime(), 1.0f);
    NextBeat();
    // Read without a Step in between, so the replay has to take effect within the beat itself.
    EXPECT_LT(react.animator->GetCurrentNormalizedTime(), 0.1f) << "a finished pose plays again";
}

} // namespace
} // namespace Marrowbeat
