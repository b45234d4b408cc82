/*
 * Checks the timing rules for notes at the exact millisecond where each answer changes. CanHit
 * decides whether a press counts, Rate grades it by its distance from the note, and IsPastDue,
 * IsHoldDue and IsLost tell when a note is due or gone. Times are in milliseconds, and the cases
 * sit in pairs on both sides of an edge, so changing an inclusive comparison to a strict one
 * breaks a test.
 */
#include "gameplay/Judgement.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

struct WindowCase {
    float strumTime;
    std::int64_t elapsed;
    float timeScale;
    bool dummy;
    bool hits;
};

class HitWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HitWindowTest, EdgesFollowTheTimeScale) {
    const WindowCase c = GetParam();
    EXPECT_EQ(Judgement::CanHit(c.strumTime, c.elapsed, c.timeScale, 0.0f, c.dummy), c.hits)
        << "note " << c.strumTime << " at " << c.elapsed << " scale " << c.timeScale;
}

// The window is 135 ms times the scale, and its edge is included. At scale 0.5 it is 67.5 ms, so
// 68 early misses and 67 early hits. At scale 0 only the exact time is left.
INSTANTIATE_TEST_SUITE_P(
    Edges, HitWindowTest,
    ::testing::Values(WindowCase{1000.0f, 865, 1.0f, false, true},   // 135 early
                      WindowCase{1000.0f, 1135, 1.0f, false, true},  // 135 late
                      WindowCase{1000.0f, 864, 1.0f, false, false},  // 136 early
                      WindowCase{1000.0f, 1136, 1.0f, false, false}, // 136 late
                      WindowCase{1000.0f, 1000, 1.0f, false, true},
                      WindowCase{1000.0f, 1000, 1.0f, true, false}, // placeholder never hits
                      WindowCase{1000.0f, 1000, 0.0f, false, true}, // scale 0: exact only
                      WindowCase{1000.0f, 1001, 0.0f, false, false},
                      WindowCase{1000.0f, 999, 0.0f, false, false},
                      WindowCase{1000.0f, 932, 0.5f, false, false}, // 68 early at half scale
                      WindowCase{1000.0f, 933, 0.5f, false, true}));

struct RateCase {
    float strumTime;
    std::int64_t elapsed;
    Rating expected;
};

class RatingBoundsTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RatingBoundsTest, DefaultSafeZone) {
    const RateCase c = GetParam();
    // The zone for 10 is about 166.67 ms, which is 10 / 60 * 1000.
    const float zone = Judgement::SafeZoneOffset(10.0f);
    EXPECT_EQ(Judgement::Rate(c.strumTime, c.elapsed, 0.0f, zone), c.expected)
        << "difference " << c.strumTime - static_cast<float>(c.elapsed);
}

// The grade changes between 58 and 59 ms, between 91 and 92, and between 125 and 126. The distance
// counts the same on both sides: 59 early is Good like 59 late, and 125 early is Bad like 125
// late.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RatingBoundsTest,
    ::testing::Values(RateCase{1000.0f, 1000, Rating::Sick},
                      RateCase{1000.0f, 960, Rating::Sick}, // 40 early
                      RateCase{1000.0f, 1058, Rating::Sick}, RateCase{1000.0f, 1059, Rating::Good},
                      RateCase{1000.0f, 941, Rating::Good}, RateCase{1000.0f, 1091, Rating::Good},
                      RateCase{1000.0f, 1092, Rating::Bad},
                      RateCase{1000.0f, 1100, Rating::Bad}, // 100 late
                      RateCase{1000.0f, 1125, Rating::Bad}, // on bound
                      RateCase{1000.0f, 875, Rating::Bad}, RateCase{1000.0f, 1126, Rating::Shit},
                      RateCase{1000.0f, 1130, Rating::Shit}));

TEST(JudgementTest, SafeZoneAndMaxRoom) {
    EXPECT_NEAR(Judgement::SafeZoneOffset(10.0f), 166.6667f, 1e-3f);
    // The room is a negative number, because a late press makes note time minus elapsed time
    // negative. IsLost below takes it in this form.
    EXPECT_FLOAT_EQ(Judgement::MaxHitRoom(1.0f), -135.0f);
    EXPECT_FLOAT_EQ(Judgement::MaxHitRoom(0.0f), 0.0f);
}

TEST(JudgementTest, DueAndLostEdges) {
    // A note due at 1000 plays itself on the first frame past 1000, not on 1000 itself.
    EXPECT_FALSE(Judgement::IsPastDue(1000.0f, 1000, 0.0f));
    EXPECT_TRUE(Judgement::IsPastDue(1000.0f, 1001, 0.0f));
    // A held hold piece is taken at its time exactly.
    EXPECT_TRUE(Judgement::IsHoldDue(1000.0f, 1000, 0.0f));
    EXPECT_FALSE(Judgement::IsHoldDue(1000.0f, 999, 0.0f));
    // Lost only when more than 135 ms late: a press at exactly 135 late still hits.
    EXPECT_FALSE(Judgement::IsLost(1000.0f, 1135, 0.0f, -135.0f));
    // 1000 - 1136 is -136, which is below the limit of -135.
    EXPECT_TRUE(Judgement::IsLost(1000.0f, 1136, 0.0f, -135.0f));
    // Ties the two rules together: at 1135 the note is not yet lost and can still be hit, so no
    // millisecond exists where it is kept but unreachable.
    EXPECT_TRUE(Judgement::CanHit(1000.0f, 1135, 1.0f, 0.0f, false));
}

} // namespace
} // namespace Marrowbeat
