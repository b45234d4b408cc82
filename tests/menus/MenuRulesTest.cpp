// Checks the menus' list wraps, scroll paddings, labels and setting keys.
#include "menus/MenuRules.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// Feeds fixed inputs to the MenuRules functions and compares the exact results, with no scene,
// window or file involved. Most tests walk a table of small case structs, so a further edge case
// is one more row, and the values streamed after a check tell which row failed. The tests share no
// state and can run in any order.
struct WrapCase {
    int value;
    int count;
    int expected;
};

TEST(MenuRulesTest, WrapListLandsOnTheOtherEnd) {
    // The value is the index after a move, so it may stand one past either end. With 3 entries, 3
    // comes back as 0 and -1 as 2; in a list of one, both neighbours lead back to 0.
    const WrapCase cases[] = {
        {3, 3, 0}, {-1, 3, 2}, {0, 3, 0}, {1, 3, 1}, {2, 3, 2}, {1, 1, 0}, {-1, 1, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuRules::WrapList(c.value, c.count), c.expected)
            << "value " << c.value << " of " << c.count;
}

// Here the value is the current choice before a step; left and right are the choices expected
// after one step each way.
struct ChooserCase {
    int value;
    int count;
    int left;
    int right;
};

TEST(MenuRulesTest, ChoosersWrapBothWaysAndRecoverFromStaleValues) {
    const ChooserCase cases[] = {
        {0, 3, 2, 1},  {1, 3, 0, 2}, {2, 3, 1, 0}, {0, 1, 0, 0}, // a single choice stays put
        {5, 3, 2, 0},  // stored before the list got shorter: right gives the first
        {-4, 3, 2, 0}, // a corrupt negative value
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MenuRules::ChooserLeft(c.value, c.count), c.left) << c.value;
        EXPECT_EQ(MenuRules::ChooserRight(c.value, c.count), c.right) << c.value;
    }
    // The range is half open: with three choices 2 is the last valid one and 3 is already outside.
    EXPECT_FALSE(MenuRules::ChooserInRange(3, 3));
    EXPECT_FALSE(MenuRules::ChooserInRange(-1, 3));
    EXPECT_TRUE(MenuRules::ChooserInRange(2, 3));
}

// The selected index has already been moved, as in WrapCase. The operation is the scroll that goes
// with the jump, in the codes MoveListPlan takes: 2 and 3 scroll the whole list, and -1 means that
// no wrap happened.
struct FreeplayWrapCase {
    int selected;
    int lenght;
    int expected;
    int operation;
};

TEST(MenuRulesTest, FreeplayWrapPicksTheScrollBack) {
    const FreeplayWrapCase cases[] = {
        {4, 4, 0, 3},
        {-1, 4, 3, 2},
        {2, 4, 2, -1},
        {1, 1, 0, 3},
        {-1, 1, 0, 2},
        // An empty list: the wrap asks for a scroll that has no steps.
        {1, 0, 0, 3},
    };
    for (const auto &c : cases) {
        const auto wrap = MenuRules::WrapFreeplay(c.selected, c.lenght);
        EXPECT_EQ(wrap.selected, c.expected) << c.selected << " of " << c.lenght;
        EXPECT_EQ(wrap.operation, c.operation) << c.selected << " of " << c.lenght;
    }
}

// The travel is split into equal steps, so the distance covered is steps times perStep, sign
// included.
struct PlanCase {
    int operation;
    int lenght;
    int steps;
    int perStep;
};

TEST(MenuRulesTest, MoveListPlansScrollOneEntryOrTheWholeList) {
    // The step count stays at 26 and the length goes into the step size: one entry is 26 * 8 =
    // 208, five entries are 26 * 40 = 1040. An empty list and an unknown operation such as 7 both
    // plan no steps.
    const PlanCase cases[] = {
        {0, 5, 26, 8}, {1, 5, 26, -8}, {2, 5, 26, -40}, {3, 5, 26, 40},
        {2, 0, 0, 0},  {3, 0, 0, 0},   {7, 5, 0, 0},
    };
    for (const auto &c : cases) {
        const auto plan = MenuRules::MoveListPlan(c.operation, c.lenght);
        EXPECT_EQ(plan.steps, c.steps) << c.operation;
        EXPECT_EQ(plan.perStep, c.perStep) << c.operation;
    }
    // One entry is 208 units; moving up from the first of five nets -208 * 4.
    const auto up = MenuRules::MoveListPlan(0, 5);
    // The wrap adds to the single step and does not replace it: 208 - 1040 = -832.
    const auto wrap = MenuRules::MoveListPlan(2, 5);
    EXPECT_EQ(up.steps * up.perStep, 208);
    EXPECT_EQ(up.steps * up.perStep + wrap.steps * wrap.perStep, -208 * 4);
}

TEST(MenuRulesTest, StoryScrollMovesOneEntryAndCutsTowardZero) {
    EXPECT_EQ(MenuRules::ScrollTarget(0, -190), 0);
    EXPECT_EQ(MenuRules::ScrollTarget(1, -190), -380);
    EXPECT_EQ(MenuRules::ScrollTarget(4, -190), 0);
    // A week's resting padding is its index times -190, so a scroll must end on a multiple of 190.
    EXPECT_EQ(MenuRules::StoryPaddingForWeek(3), -570);

    struct Step {
        float elapsed;
        int padding;
    };
    // At 0.33 the exact value is -62.7 and the cut gives -62, where rounding down would give -63.
    // Past 1.0 the padding stays on its target, so a long frame can't overshoot.
    const Step steps[] = {{0.0f, 0}, {0.5f, -95}, {0.33f, -62}, {1.0f, -190}, {3.0f, -190}};
    for (const auto &s : steps)
        EXPECT_EQ(MenuRules::ScrollPadding(0, -190, s.elapsed), s.padding) << s.elapsed;
    // Upward the cut goes toward zero as well: 0.33 of 190 is 62.7, shown as 62.
    EXPECT_EQ(MenuRules::ScrollPadding(-190, 0, 0.67f), -62);
}

TEST(MenuRulesTest, TrackListSeparatesNamesByCommaAndSpace) {
    EXPECT_EQ(MenuRules::TrackListText({"a", "b", "c"}), "a, b, c");
    EXPECT_EQ(MenuRules::TrackListText({"Mr. Bones", "Rattle"}), "Mr,  Bones, Rattle");
    EXPECT_EQ(MenuRules::TrackListText({"Solo"}), "Solo");
    EXPECT_EQ(MenuRules::TrackListText({}), "");
}

TEST(MenuRulesTest, LabelsAndKeys) {
    EXPECT_EQ(MenuRules::WeekScoreText(0), "SCORE: 0");
    EXPECT_EQ(MenuRules::WeekScoreText(-12), "SCORE: -12");
    // The key is compared letter for letter: with another spelling, values stored under this one
    // would no longer be found.
    EXPECT_EQ(MenuRules::WeekScoreKey(10), "slectedWeek10");
    EXPECT_EQ(MenuRules::LiveModKey(0), "liveMod0");
    // DifficultyName is compared as a C string; EXPECT_EQ would compare the pointers instead of
    // the text.
    EXPECT_STREQ(MenuRules::DifficultyName(0), "Easy");
    EXPECT_STREQ(MenuRules::DifficultyName(1), "Normal");
    EXPECT_STREQ(MenuRules::DifficultyName(2), "Hard");
    EXPECT_EQ(MenuRules::FreeplayStatsText(1200, 3, 41, 2),
              "Stats:\n\nScore:1200\n\nMisses:3\n\nCombo:41\n\nSelected Difficulty:\n\n< Hard >");
}

TEST(MenuRulesTest, CaptionsSplitIntoTwoParts) {
    // Both line endings occur here, and the blank line must vanish without leaving an empty
    // caption.
    const auto lines = MenuRules::CaptionLines("one-two\r\n\nthree\nfour-five-six\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one-two");
    EXPECT_EQ(lines[1], "three");
    EXPECT_EQ(MenuRules::SplitCaption(lines[0]),
              std::make_pair(std::string("one"), std::string("two")));
    EXPECT_EQ(MenuRules::SplitCaption(lines[1]),
              std::make_pair(std::string("three"), std::string()));
    // Only the first two parts are kept, so "six" is dropped.
    EXPECT_EQ(MenuRules::SplitCaption(lines[2]),
              std::make_pair(std::string("four"), std::string("five")));
    EXPECT_EQ(MenuRules::SplitCaption("-tail"), std::make_pair(std::string(), std::string("tail")));
    EXPECT_TRUE(MenuRules::CaptionLines("\n\n").empty());
}

TEST(MenuRulesTest, FoldersSortOldestFirstWithStableTies) {
    // Beta stands before Alpha here and both carry 200, yet Alpha is expected first: equal times
    // are ordered by name, not by input position.
    std::vector<MenuRules::SongFolder> folders = {
        {"Later", 300}, {"Tutorame", 100}, {"Beta", 200}, {"Alpha", 200}};
    MenuRules::SortByCreation(folders);
    const char *expected[] = {"Tutorame", "Alpha", "Beta", "Later"};
    ASSERT_EQ(folders.size(), 4u);
    for (size_t i = 0; i < folders.size(); ++i)
        EXPECT_EQ(folders[i].name, expected[i]);
}

TEST(MenuRulesTest, PathPiecesStayInTheirFolder) {
    // Only the exact names "." and ".." are special, so "..." passes as an ordinary folder name.
    const std::pair<const char *, bool> cases[] = {
        {"Tutorame", true}, {"Mr. Bones", true}, {"..", false},   {".", false},  {"", false},
        {"../x", false},    {"a/b", false},      {"a\\b", false}, {"...", true},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(MenuRules::IsSafePathPiece(name), ok) << name;
}

} // namespace
} // namespace Marrowbeat
