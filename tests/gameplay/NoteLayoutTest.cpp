/*
 * Checks the arithmetic that places notes: height over time, the length of hold bodies, how many
 * pieces a hold is cut into and when they are due, and which side and lane a chart type belongs
 * to. The functions are called with plain numbers and need no scene. Heights use the stored scroll
 * speed, which is negative, so it has to come from StoredScrollSpeed first.
 */
#include "gameplay/NoteLayout.h"
#include "gameplay/LaneMapping.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

TEST(NoteLayoutTest, NoteFourHundredMsAwayAtSpeedTwo) {
    // The stored speed is -(speed + 0.5) / 100. A note 400 ms away is then 400 * 0.025 * 0.45 =
    // 4.5 units from the line at 4.45.
    const float s = NoteLayout::StoredScrollSpeed(2);
    EXPECT_FLOAT_EQ(s, -0.025f);
    // 400 ms before its time a note stands 4.5 units below the line.
    EXPECT_NEAR(NoteLayout::PlayingY(600, 1000.0f, 0.0f, s, 0.0f), 4.45f - 4.5f, 1e-5f);
    // It crosses the line exactly when due, and keeps rising afterwards.
    EXPECT_FLOAT_EQ(NoteLayout::PlayingY(1000, 1000.0f, 0.0f, s, 0.0f), 4.45f);
    EXPECT_GT(NoteLayout::PlayingY(1100, 1000.0f, 0.0f, s, 0.0f), 4.45f);
}

TEST(NoteLayoutTest, StillPositionIsFurtherDownByTheShift) {
    const float s = NoteLayout::StoredScrollSpeed(2);
    const float playing = NoteLayout::PlayingY(500, 1000.0f, 0.0f, s, 0.0f);
    const float still = NoteLayout::StillY(500, 1000.0f, 0.0f, s, 0.0f);
    // The still position lies 1964 ms of scrolling lower, about 22.1 units at this speed.
    EXPECT_NEAR(playing - still, 1964.0f * 0.025f * 0.45f, 1e-4f);
}

TEST(NoteLayoutTest, HoldBodyStretchesToOneStep) {
    const float step = 150.0f; // tempo 100
    for (std::int64_t speed : {1, 2, 3}) {
        const float s = NoteLayout::StoredScrollSpeed(speed);
        // The body scale grows with k, the end piece lift with its square. At speed 2, k is 2.5,
        // which gives a scale of about 7.67 and a lift of about 0.096.
        const float k = static_cast<float>(speed) + 0.5f;
        EXPECT_NEAR(NoteLayout::HoldBodyScale(step, s), 2.0f * 1.8f * k * step / (100 * 1.76f),
                    1e-4f);
        EXPECT_NEAR(NoteLayout::EndPieceLift(step, s),
                    1.8f * k * k * step / (100.0f * 100.0f * 1.76f), 1e-5f);
        EXPECT_GT(NoteLayout::EndPieceLift(step, s), 0.0f);
    }
}

struct HoldCase {
    float holdMs;
    float stepMs;
    int pieces;
};

class HoldPieceCountTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HoldPieceCountTest, OnePiecePerWholeStep) {
    const HoldCase c = GetParam();
    EXPECT_EQ(NoteLayout::HoldPieceCount(c.holdMs, c.stepMs), c.pieces)
        << c.holdMs << " / " << c.stepMs;
}

// Part of a step makes no piece: 449 / 150 gives 2, 450 / 150 gives 3. A negative hold or a step
// of 0 gives no pieces at all.
INSTANTIATE_TEST_SUITE_P(Cuts, HoldPieceCountTest,
                         ::testing::Values(HoldCase{449.0f, 150.0f, 2}, HoldCase{450.0f, 150.0f, 3},
                                           HoldCase{100.0f, 150.0f, 0}, HoldCase{0.0f, 150.0f, 0},
                                           HoldCase{-300.0f, 150.0f, 0},
                                           HoldCase{125.0f, 125.0f, 1}, HoldCase{300.0f, 0.0f, 0}));

// Pieces count from 1, since the head itself stands at the note's time.
TEST(NoteLayoutTest, HoldPieceTimesFollowTheSteps) {
    EXPECT_FLOAT_EQ(NoteLayout::HoldPieceTime(1000.0f, 150.0f, 1), 1150.0f);
    EXPECT_FLOAT_EQ(NoteLayout::HoldPieceTime(1000.0f, 150.0f, 2), 1300.0f);
}

TEST(NoteLayoutTest, StartDepthUsesTruncatedBeatRate) {
    // 150 bpm gives 2 beats a second, not 2.5; speed 1 gives k = 1.5.
    const float d = NoteLayout::StartDepth(1000.0, 100.0f, 1, 2.0f, 0.5f, 150);
    // 10 + 3 + 1.5 = 14.5.
    EXPECT_FLOAT_EQ(d, 10.0f + 1.5f * 2.0f + 0.5f * 2.0f * 1.5f);
}

// Side and lane are compared only when valid is true.
struct LaneCase {
    std::int64_t type;
    bool mustHit;
    int side;
    int lane;
    bool valid;
};

class LaneMappingTest : public ::testing::TestWithParam<LaneCase> {};

TEST_P(LaneMappingTest, SideAndLane) {
    const LaneCase c = GetParam();
    const auto p = LaneMapping::Map(c.type, c.mustHit);
    EXPECT_EQ(p.valid, c.valid) << c.type;
    if (c.valid) {
        EXPECT_EQ(p.side, c.side) << c.type << " mustHit " << c.mustHit;
        EXPECT_EQ(p.lane, c.lane) << c.type;
    }
}

// The lane is the remainder by 4, and types above 3 change sides: 9 gives lane 1 on the other
// side. -4 has remainder 0 and stays valid on its own side, while -1 leaves -1 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Types, LaneMappingTest,
    ::testing::Values(LaneCase{5, true, 2, 1, true}, LaneCase{1, true, 1, 1, true},
                      LaneCase{0, false, 2, 0, true}, LaneCase{7, false, 1, 3, true},
                      LaneCase{9, true, 2, 1, true}, LaneCase{9, false, 1, 1, true},
                      LaneCase{3, false, 2, 3, true}, LaneCase{-1, true, 0, 0, false},
                      LaneCase{-4, true, 1, 0, true}));

} // namespace
} // namespace Marrowbeat
