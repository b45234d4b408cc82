/*
 * Pins down HUD rules that need no scene: accuracy rounding and the score line, health limits, the
 * remaining song time, pause list scrolling and the x positions of a lane layout. The tests pass
 * plain values and compare what comes back, so no frames run and no state is shared between them.
 * PauseList::Select also changes its argument: it moves the selected index in place and returns
 * scroll operations, which PauseList::PaddingStep then turns into padding.
 */
#include "hud/HealthRules.h"
#include "hud/LanePlacement.h"
#include "hud/PauseList.h"
#include "hud/ScoreLine.h"
#include "hud/SongTimeText.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// The expected text has no percent sign; ScoreLine::Text adds that.
struct AccuracyCase {
    int sick;
    int total;
    const char *shown;
};

class AccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

// Since shown is a C string, the texts are compared by content only as long as FormatAccuracy
// returns a string class and not a char pointer.
TEST_P(AccuracyTest, RoundsAndPrints) {
    const AccuracyCase c = GetParam();
    EXPECT_EQ(ScoreLine::FormatAccuracy(ScoreLine::Accuracy(c.sick, c.total)), c.shown)
        << c.sick << " of " << c.total;
}

// The share is rounded to four decimals, then shown as a percentage without trailing zeros: 2/3
// becomes 0.6667 and "66.67", 5/8 becomes "62.5". With no notes at all, 0 of 0 has to give "0" and
// not the result of a division by zero.
INSTANTIATE_TEST_SUITE_P(Shares, AccuracyTest,
                         ::testing::Values(AccuracyCase{2, 3, "66.67"}, AccuracyCase{1, 3, "33.33"},
                                           AccuracyCase{5, 8, "62.5"}, AccuracyCase{4, 4, "100"},
                                           AccuracyCase{0, 4, "0"}, AccuracyCase{0, 0, "0"},
                                           AccuracyCase{1, 7, "14.29"},
                                           // 1/16 = 0.0625 exactly; half to even keeps 0.0625
                                           AccuracyCase{1, 16, "6.25"},
                                           // 1/32 = 0.03125 rounds half to even: 0.0312
                                           AccuracyCase{1, 32, "3.12"}));

// The arguments are score, accuracy, current combo, highest combo (in brackets) and misses. A
// negative score keeps its sign.
TEST(ScoreLineTest, ExactText) {
    EXPECT_EQ(ScoreLine::Text(-15, ScoreLine::Accuracy(2, 3), 3, 7, 2),
              "Score: -15 Accuracy: 66.67% Combo: 3 (7) Misses: 2");
    EXPECT_EQ(ScoreLine::Text(0, ScoreLine::Accuracy(0, 0), 0, 0, 0),
              "Score: 0 Accuracy: 0% Combo: 0 (0) Misses: 0");
}

// Health runs from 0 to 100 and defeat comes at 0, not at 1. The limits for losing are strict: the
// player loses below 30 and the opponent above 70, so 30 and 70 themselves count for neither. A
// false second argument turns both off.
TEST(HealthRulesTest, ClampAndIcons) {
    EXPECT_EQ(HealthRules::Clamp(103), 100);
    EXPECT_EQ(HealthRules::Clamp(-3), 0);
    EXPECT_EQ(HealthRules::Clamp(42), 42);
    EXPECT_TRUE(HealthRules::Defeated(HealthRules::Clamp(-3)));
    EXPECT_FALSE(HealthRules::Defeated(1));
    EXPECT_TRUE(HealthRules::PlayerLosing(29, true));
    EXPECT_FALSE(HealthRules::PlayerLosing(30, true));
    EXPECT_FALSE(HealthRules::PlayerLosing(29, false));
    EXPECT_TRUE(HealthRules::OpponentLosing(71, true));
    EXPECT_FALSE(HealthRules::OpponentLosing(70, true));
    EXPECT_FALSE(HealthRules::OpponentLosing(71, false));
}

// Length and position are in seconds, while RemainingMs hands milliseconds on to Text.
struct TimeCase {
    double length;
    double position;
    const char *shown;
};

class SongTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SongTimeTest, MinutesAndTwoDigitSeconds) {
    const TimeCase c = GetParam();
    EXPECT_EQ(SongTimeText::Text(SongTimeText::RemainingMs(c.length, c.position)), c.shown);
}

// Part seconds are dropped, not rounded: 100 - 40.4 leaves 59.6 s, shown as "0:59". A position
// past the end, 10.5 of 10, stays at "0:00" instead of going negative.
INSTANTIATE_TEST_SUITE_P(Remaining, SongTimeTest,
                         ::testing::Values(TimeCase{100.0, 40.4, "0:59"},
                                           TimeCase{600.0, 0.0, "10:00"},
                                           TimeCase{65.0, 0.0, "1:05"}, TimeCase{63.0, 0.0, "1:03"},
                                           TimeCase{70.0, 0.0, "1:10"},
                                           TimeCase{10.0, 10.0, "0:00"},
                                           TimeCase{10.0, 10.5, "0:00"}));

// Wrapping from the first entry to the last takes two operations at once. Their steps, summed over
// the whole scroll, must come to two entries of 208, or -416: a smaller padding moves the list up
// and so brings a lower entry into place.
TEST(PauseListTest, UpOnFirstEntryWrapsToLastAnd416Down) {
    int selected = 0;
    const auto s = PauseList::Select(selected, true, false, 3);
    EXPECT_EQ(selected, 2);
    ASSERT_EQ(s.count, 2);
    float padding = 0.0f;
    for (int i = 0; i < s.count; ++i) {
        padding += PauseList::PaddingStep(s.ops[static_cast<std::size_t>(i)], 3) *
                   static_cast<float>(PauseList::kSteps);
    }
    EXPECT_FLOAT_EQ(padding, -416.0f);
}

// The pause list has no mask: an entry is drawn only while wholly inside its window (600
// high, entries 150 high and 208 apart, the chosen one 29 below the top).
TEST(PauseListTest, OnlyEntriesWhollyInsideTheWindowShow) {
    struct Case {
        float top;
        bool shown;
    };
    const Case cases[] = {
        {29.0f, true},           // the chosen entry, in its place
        {29.0f + 208.0f, true},  // the ones below it
        {29.0f + 416.0f, true},  // the third ends at 595
        {29.0f - 208.0f, false}, // the one above, scrolled over the title
        {-1.0f, false},          // partly out at the top
        {451.0f, false},         // partly out at the bottom (601)
        {450.0f, true},          // exactly at the bottom
    };
    for (const Case &c : cases) {
        // The rule is that top is not negative and top + 150 is at most 600. So 450 passes with
        // its end exactly at 600, while 29 - 208 = -179 fails at the top.
        EXPECT_EQ(PauseList::Inside(c.top, 150.0f, 600.0f), c.shown) << c.top;
    }
}

// The mirror of the wrap above: from the last of three entries back to the first, the padding
// grows by 2 * 208 = 416.
TEST(PauseListTest, DownOnLastEntryWrapsToFirst) {
    int selected = 2;
    const auto s = PauseList::Select(selected, false, true, 3);
    EXPECT_EQ(selected, 0);
    ASSERT_EQ(s.count, 2);
    float padding = 0.0f;
    for (int i = 0; i < s.count; ++i) {
        padding += PauseList::PaddingStep(s.ops[static_cast<std::size_t>(i)], 3) * 26.0f;
    }
    EXPECT_FLOAT_EQ(padding, 416.0f);
}

TEST(PauseListTest, PlainMovesScrollOneEntry) {
    int selected = 1;
    auto s = PauseList::Select(selected, true, false, 3);
    EXPECT_EQ(selected, 0);
    ASSERT_EQ(s.count, 1);
    // A single move up is one operation of 208 in all, which is 8 for each of the 26 steps.
    EXPECT_FLOAT_EQ(PauseList::PaddingStep(s.ops[0], 3) * 26.0f, 208.0f);
    // With neither direction pressed there is no operation, so ops must not be read; count says
    // how many entries are valid.
    s = PauseList::Select(selected, false, false, 3);
    EXPECT_EQ(s.count, 0);
}

// The x positions expected for the left and right notes; nullopt means that the layout gives that
// note no position.
struct PlaceCase {
    int type;
    bool enemy;
    std::optional<float> left;
    std::optional<float> right;
};

class LanePlacementTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(LanePlacementTest, Table) {
    const PlaceCase c = GetParam();
    const auto xs = LanePlacement::For(c.type, c.enemy);
    EXPECT_EQ(xs.leftNote, c.left) << c.type << " " << c.enemy;
    EXPECT_EQ(xs.rightNote, c.right) << c.type << " " << c.enemy;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LanePlacementTest,
    ::testing::Values(PlaceCase{0, false, std::nullopt, std::nullopt},
                      PlaceCase{7, true, std::nullopt, std::nullopt},
                      PlaceCase{1, false, -20.0f, std::nullopt}, PlaceCase{1, true, 4.0f, 20.0f},
                      PlaceCase{2, false, -20.0f, -0.5f}, PlaceCase{2, true, -0.5f, 20.0f},
                      PlaceCase{3, false, -20.0f, -5.0f}, PlaceCase{3, true, -5.0f, 20.0f}));

} // namespace
} // namespace Marrowbeat
