/*
 * Exercises the list of Decimal values as a value type: growth, deep copies, moves and assignments
 * between lists of different lengths. Each test changes one list and then looks at the other, so
 * storage shared by mistake would show up as a wrong value or size.
 */
#include "formats/DecimalList.h"

#include <gtest/gtest.h>

using Marrowbeat::Decimal;
using Marrowbeat::DecimalList;

namespace {

TEST(DecimalListTest, GrowsPastItsInlineValuesAndCopiesDeeply) {
    DecimalList list{Decimal(1), Decimal(2), Decimal(3)};
    // Copied before the list grows, so it must stay at three values whatever is added to the
    // original.
    DecimalList copy = list;
    list.push_back(Decimal(4));
    list.push_back(Decimal::Parse("5.5"));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], Decimal(1));
    EXPECT_EQ(list[4], Decimal::Parse("5.50"));
    EXPECT_EQ(copy.size(), 3u);
    DecimalList bigCopy = list;
    bigCopy[0] = Decimal(9);
    EXPECT_EQ(list[0], Decimal(1)); // the copy owns its own values
    EXPECT_FALSE(bigCopy == list);
    bigCopy[0] = Decimal(1);
    EXPECT_TRUE(bigCopy == list);
    DecimalList moved = std::move(bigCopy);
    EXPECT_EQ(moved.size(), 5u);
    // Index 5 is one past the last of five values; at() checks the range and throws.
    EXPECT_THROW(moved.at(5), std::out_of_range);
    int sum = 0;
    for (const Decimal &d : copy) {
        sum += d.ToInt32();
    }
    EXPECT_EQ(sum, 6);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    moved.push_back(Decimal(7));
    EXPECT_EQ(moved.at(0), Decimal(7));
}

TEST(DecimalListTest, MovesLeaveAnEmptyListAndAssignmentsReplaceWhatWasThere) {
    static_assert(sizeof(DecimalList) <= 56, "a note's list stays small");
    DecimalList big{Decimal(1), Decimal(2), Decimal(3), Decimal(4)};
    DecimalList taken = std::move(big);
    EXPECT_TRUE(big.empty()); // NOLINT: the moved-from list is empty and usable
    big.push_back(Decimal(8));
    EXPECT_EQ(big.size(), 1u);
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[3], Decimal(4));
    DecimalList small{Decimal(5), Decimal(6), Decimal(7)};
    // The size must drop from 4 to 3, with no value of the old list left at the end.
    taken = small; // a long list replaced by a short one
    EXPECT_TRUE(taken == small);
    small = taken;
    // emplace_back returns a reference to the new last element, which is then assigned. It also
    // shows that taken does not share storage with small.
    small.emplace_back() = Decimal(9);
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(small.size(), 4u);
    taken = std::move(small);
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[3], Decimal(9));
    const DecimalList &same = taken;
    // Source and target are one object, so the old values must not be released before they are
    // copied.
    taken = same; // assignment to itself keeps the list
    EXPECT_EQ(taken.size(), 4u);
}

} // namespace
