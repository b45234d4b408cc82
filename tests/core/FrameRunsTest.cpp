/*
 * Checks how a sheet's frame names are grouped into animations and how frames are picked by name.
 * A name without its trailing digits is its base name, and neighbouring frames with the same base
 * form one run. The duplicate check works on the finished runs and reports a base that comes back
 * after another run. Picking frames by name is separate and yields indices into the sheet.
 */
#include "core/FrameRuns.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// The names, counts and firsts are parallel, with one entry per expected run; firsts are
// zero-based positions in the frame list. For a0, a1, b0, a2 the runs are a, b, a with counts 2,
// 1, 1 and firsts 0, 2, 3.
struct RunCase {
    const char *label;
    std::vector<std::string> frames;
    std::vector<std::string> names;
    std::vector<int> counts;
    std::vector<int> firsts;
    bool duplicate;
};

class FrameRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FrameRunsTest, GroupsConsecutiveFramesByBaseName) {
    const RunCase &c = GetParam();
    const std::vector<FrameRun> runs = GroupFrameRuns(c.frames);
    // Stops before the loop could index past the expected names. Counts and firsts are not
    // measured, so a new case must give them the same length.
    ASSERT_EQ(runs.size(), c.names.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].name, c.names[i]) << "run " << i;
        EXPECT_EQ(runs[i].count, c.counts[i]) << "run " << i;
        EXPECT_EQ(runs[i].first, c.firsts[i]) << "run " << i;
    }
    std::string dup;
    EXPECT_EQ(FindDuplicateRunName(runs, dup), c.duplicate);
}

// Names made only of digits share an empty base and form a run. The jump from 0001 to 0012 does
// not split a run, as counter values play no part.
INSTANTIATE_TEST_SUITE_P(
    Sheets, FrameRunsTest,
    ::testing::Values(
        RunCase{"walkIdle",
                {"walk0", "walk1", "idle0", "idle1", "idle2"},
                {"walk", "idle"},
                {2, 3},
                {0, 2},
                false},
        RunCase{
            "returningName", {"a0", "a1", "b0", "a2"}, {"a", "b", "a"}, {2, 1, 1}, {0, 2, 3}, true},
        RunCase{"editorSheet",
                {"idle0", "idle1", "Sing Up0", "idle2"},
                {"idle", "Sing Up", "idle"},
                {2, 1, 1},
                {0, 2, 3},
                true},
        RunCase{"digitsOnly", {"0001", "0002", "x9"}, {"", "x"}, {2, 1}, {0, 2}, false},
        RunCase{"paddedCounters",
                {"Sing Left0000", "Sing Left0001", "Sing Left0012"},
                {"Sing Left"},
                {3},
                {0},
                false},
        RunCase{"digitInsideName", {"p2x0", "p2x1", "p3x0"}, {"p2x", "p3x"}, {2, 1}, {0, 2}, false},
        RunCase{"empty", {}, {}, {}, {}, false}),
    [](const ::testing::TestParamInfo<RunCase> &p) { return std::string(p.param.label); });

TEST(FrameRunsTest, DuplicateReportsTheRepeatedName) {
    std::string dup;
    ASSERT_TRUE(FindDuplicateRunName(GroupFrameRuns({"a0", "b0", "c0", "b1"}), dup));
    EXPECT_EQ(dup, "b");
}

// Digits at the front stay, and so does a space before the counter: "Sing Up 03" gives a base
// ending in a space, which differs from "Sing Up".
TEST(AnimationBaseNameTest, StripsOnlyTrailingDigits) {
    EXPECT_EQ(AnimationBaseName("idle0012"), "idle");
    EXPECT_EQ(AnimationBaseName("0042"), "");
    EXPECT_EQ(AnimationBaseName("2step"), "2step");
    EXPECT_EQ(AnimationBaseName("Sing Up 03"), "Sing Up ");
}

struct SelectCase {
    const char *label;
    std::vector<std::string> sheet;
    std::vector<std::string> names;
    std::vector<int> expected;
};

class SelectFramesTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectFramesTest, FollowsSheetOrder) {
    const SelectCase &c = GetParam();
    EXPECT_EQ(SelectFramesByName(c.sheet, c.names), c.expected);
}

// The result follows the sheet, not the list, yet a name listed twice picks its frame twice: C, B,
// B on the sheet A, B, C gives 1, 1, 2. Unknown names add nothing, and a name the sheet repeats
// yields each of its positions.
INSTANTIATE_TEST_SUITE_P(
    NameLists, SelectFramesTest,
    ::testing::Values(SelectCase{"reversedList", {"A", "B", "C"}, {"B", "A"}, {0, 1}},
                      SelectCase{"repeatedName", {"A", "B", "C"}, {"C", "B", "B"}, {1, 1, 2}},
                      SelectCase{"unknownSkipped", {"A", "B"}, {"Z", "B"}, {1}},
                      SelectCase{"sheetRepeatsName", {"A", "A", "B"}, {"A"}, {0, 1}},
                      SelectCase{"emptyList", {"A"}, {}, {}}),
    [](const ::testing::TestParamInfo<SelectCase> &p) { return std::string(p.param.label); });

} // namespace
} // namespace Marrowbeat
