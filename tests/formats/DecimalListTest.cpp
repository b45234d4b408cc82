#include "formats/DecimalList.h"

#include <gtest/gtest.h>

using Marrowbeat::Decimal;
using Marrowbeat::DecimalList;

namespace {

TEST(DecimalListTest, GrowsPastItsInlineValuesAndCopiesDeeply) {
    DecimalList list{Decimal(1), Decimal(2), Decimal(3)};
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

} // namespace
