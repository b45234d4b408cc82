// Numbers as the tools and the results screen show them.
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberText, ShortDecimalDropsWhatSaysNothing) {
    struct Case {
        double value;
        int decimals;
        const char *text;
    };
    // A value that rounds to zero loses its minus sign, and negative decimals act as none. -12.25
    // is an exact tie and goes to the even digit, while the double nearest 0.0005 lies slightly
    // above it and rounds up.
    const Case cases[] = {
        {1.5, 3, "1.5"},      {-2.0, 3, "-2"},   {1.0 / 3.0, 3, "0.333"}, {2.0 / 3.0, 3, "0.667"},
        {0.0, 3, "0"},        {-0.0001, 3, "0"}, {-0.0, 1, "0"},          {120.0, 0, "120"},
        {100.0, 1, "100"},    {3.50, 2, "3.5"},  {-12.25, 1, "-12.2"},    {1e6, 3, "1000000"},
        {0.0005, 3, "0.001"}, {7.0, -1, "7"},    {0.25, 40, "0.25"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Engine::ShortDecimal(c.value, c.decimals), c.text)
            << c.value << " at " << c.decimals << " decimals";
    }
}

TEST(NumberText, TheLargestValuesFit) {
    const std::string big = Engine::ShortDecimal(std::numeric_limits<double>::max(), 20);
    // The largest double, about 1.797e308, has 309 whole digits; its zero decimals are dropped,
    // and a minus adds one character.
    EXPECT_EQ(big.size(), 309u);
    EXPECT_EQ(big.substr(0, 4), "1797");
    EXPECT_EQ(Engine::ShortDecimal(-std::numeric_limits<double>::max(), 3).size(), 310u);
}

} // namespace
