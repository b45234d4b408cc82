/*
 * Pins down the decimal number type: a mantissa of at most 96 bits with up to 28 fractional
 * digits. Text cases run through TryParse and ToString and back again, and the remaining tests
 * build values with Parse and check comparison, conversion to integers and floats, and division.
 * Equality ignores the scale while printing keeps it, so tests that care about trailing zeros
 * compare text and the others compare values. Values that do not fit must be reported, never
 * wrapped.
 */
#include "formats/Decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

using Marrowbeat::Decimal;

namespace {

struct TextCase {
    const char *input;
    const char *printed; // nullptr: the text must be refused
};

class DecimalTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecimalTextTest, ParsesAndPrints) {
    const TextCase &c = GetParam();
    std::optional<Decimal> d = Decimal::TryParse(c.input);
    if (c.printed == nullptr) {
        EXPECT_FALSE(d.has_value()) << c.input;
        return;
    }
    ASSERT_TRUE(d.has_value()) << c.input;
    // Compared as text because 12.50 equals 12.5 as a value; a lost trailing zero would go unseen
    // in a value comparison.
    EXPECT_EQ(d->ToString(), c.printed);
    // The printed text reads back to the same value and the same text.
    std::optional<Decimal> again = Decimal::TryParse(d->ToString());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *d);
    EXPECT_EQ(again->ToString(), d->ToString());
}

// An exponent moves the scale: 1.5E-3 has scale 1 + 3 = 4 and prints 0.0015, while 1e3 is written
// out as 1000. The largest value is 2^96 - 1, and one more is refused. In the row ending in
// 5033.56, one decimal would need the mantissa 79228162514264337593543950336, just too big, so
// both decimals go and it rounds to 5034.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalTextTest,
    ::testing::Values(TextCase{"0", "0"}, TextCase{"1234567890123456789", "1234567890123456789"},
                      TextCase{"12345678901234567890", "12345678901234567890"},
                      TextCase{"-1.234567890123456789", "-1.234567890123456789"},
                      TextCase{"1.2345678901234567890", "1.2345678901234567890"},
                      TextCase{"-0", "0"}, TextCase{"12", "12"}, TextCase{"-12.50", "-12.50"},
                      TextCase{"1234.5678", "1234.5678"}, TextCase{"0.001", "0.001"},
                      TextCase{"1e3", "1000"}, TextCase{"1.5E-3", "0.0015"},
                      TextCase{"25e-1", "2.5"}, TextCase{"1e+2", "100"},
                      TextCase{"79228162514264337593543950335", "79228162514264337593543950335"},
                      TextCase{"79228162514264337593543950336", nullptr}, TextCase{"1e29", nullptr},
                      // 28 fractional digits are the limit; more round half to even.
                      TextCase{"0.12345678901234567890123456789", "0.1234567890123456789012345679"},
                      TextCase{"0.00000000000000000000000000005", "0.0000000000000000000000000000"},
                      TextCase{"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
                      TextCase{"1e-400", "0.0000000000000000000000000000"},
                      // More than 29 significant digits with a fraction: cut to fit 96 bits.
                      TextCase{"7922816251426433759354395033.56", "7922816251426433759354395034"},
                      TextCase{"", nullptr}, TextCase{"-", nullptr}, TextCase{"1.", nullptr},
                      TextCase{".5", nullptr}, TextCase{"1e", nullptr}, TextCase{"0x10", nullptr},
                      TextCase{"1 ", nullptr}, TextCase{"+1", nullptr}, TextCase{"NaN", nullptr}));

TEST(DecimalTest, ComparesByValueWhateverTheScale) {
    EXPECT_EQ(Decimal::Parse("1.50"), Decimal::Parse("1.5"));
    EXPECT_LT(Decimal::Parse("-2"), Decimal::Parse("-1.999"));
    EXPECT_GT(Decimal::Parse("0.0000000000000000000000000001"), Decimal::Parse("0"));
    EXPECT_EQ(Decimal::Parse("-0"), Decimal::Parse("0.000"));
    // Scaling the larger-scale side up would overflow 128 bits: still ordered right.
    EXPECT_GT(Decimal::Parse("79228162514264337593543950335"),
              Decimal::Parse("7.9228162514264337593543950335"));
    // With both signs negative the order of magnitudes turns round: the larger magnitude is the
    // smaller value.
    EXPECT_LT(Decimal::Parse("-79228162514264337593543950335"),
              Decimal::Parse("-0.0000000000000000000000000001"));
}

// The fraction is dropped before the range is checked, so 9223372036854775807.9 still gives the
// largest int64_t. Dropping goes toward zero, so -2.9 gives -2, not -3 as a floor would.
TEST(DecimalTest, IntegersAreCutTowardZero) {
    struct Case {
        const char *text;
        int64_t expected;
    };
    const Case cases[] = {{"2.9", 2},
                          {"-2.9", -2},
                          {"5", 5},
                          {"0.999", 0},
                          {"9223372036854775807.9", std::numeric_limits<int64_t>::max()},
                          {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                          {"12.00000000000000000001", 12},
                          {"-0.00000000000000000000000001", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(Decimal::Parse(c.text).ToInt64(), c.expected) << c.text;
    }
    // One above the int64_t maximum: it throws instead of wrapping to a negative number.
    EXPECT_THROW(Decimal::Parse("9223372036854775808").ToInt64(), std::overflow_error);
    // Cut to -2147483648 first, which just fits, so the .7 beyond the minimum is no overflow.
    EXPECT_EQ(Decimal::Parse("-2147483648.7").ToInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_THROW(Decimal::Parse("2147483648").ToInt32(), std::overflow_error);
    EXPECT_EQ(Decimal::Parse("2147483647.99").ToInt32(), 2147483647);
    // Small whole numbers take a shortcut: its sign and scale must still count.
    for (auto [text, expected] :
         {std::pair{"-3", -3}, {"-2.9", -2}, {"7", 7}, {"7.50", 7}, {"-0", 0}, {"0.000", 0}}) {
        // 7.50 has mantissa 750 and scale 2, so a shortcut that looked at the mantissa alone would
        // return 750.
        EXPECT_EQ(Decimal::Parse(text).ToInt32(), expected) << text;
    }
}

TEST(DecimalTest, FloatIsNearestToTheExactValue) {
    // 0.1 and 16777217 sit between floats: the nearest (ties to even) must be chosen.
    EXPECT_EQ(Decimal::Parse("0.1").ToFloat(), 0.1f);
    EXPECT_EQ(Decimal::Parse("16777217").ToFloat(), 16777216.0f);
    EXPECT_EQ(Decimal::Parse("16777219").ToFloat(), 16777220.0f);
    EXPECT_EQ(Decimal::Parse("-1234.5678").ToFloat(), -1234.5678f);
    // Just above the midpoint of 1 and the next float: rounds up, not to even.
    EXPECT_EQ(Decimal::Parse("1.0000000596046447753906250001").ToFloat(),
              std::nextafter(1.0f, 2.0f));
    // Exactly 1 + 2^-24, the midpoint, so the tie goes to 1. The case above is larger by 10^-28; a
    // route through double would lose that digit and wrongly see a tie.
    EXPECT_EQ(Decimal::Parse("1.000000059604644775390625").ToFloat(), 1.0f);
}

// The fixed seed gives the same 20000 numbers on each run, so a failure can be repeated. Results
// must match exactly, not within a tolerance.
TEST(DecimalTest, QuickConversionsRoundAsTheTextConversionDoes) {
    // Mantissas and scales on both sides of the quick paths' limits (2^24 and 10^10 for a
    // float, 2^53 and 10^22 for a double), against strtof/strtod of the same digits.
    std::uint64_t seed = 99;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps by definition here. The shift drops the low 11 bits, which
        // vary least in such a generator, and leaves a value below 2^53.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    const std::uint64_t limits[] = {1ull << 24, 1ull << 53};
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t limit = limits[i % 2];
        // Every seventh mantissa lies from limit - 2 to limit + 1, right at the edge of the quick
        // path. For the 2^53 limit this is the one way to reach or pass it, as next() itself stays
        // below 2^53.
        const std::uint64_t m = i % 7 == 0 ? limit - 2 + next() % 4 : next() % (limit + 3);
        const int scale = static_cast<int>(next() % 25);
        std::string text = std::to_string(m);
        if (scale > 0) {
            // Pads with zeros so that a digit remains before the point. For m = 5 and scale = 3,
            // three zeros give "0005", and the point goes in at index 4 - 3 = 1, making "0.005".
            text.insert(
                0, static_cast<std::size_t>(std::max(0, scale + 1 - static_cast<int>(text.size()))),
                '0');
            text.insert(text.size() - static_cast<std::size_t>(scale), 1, '.');
        }
        if (i % 3 == 0 && m != 0) {
            text.insert(0, 1, '-');
        }
        const Decimal d = Decimal::Parse(text);
        // strtof reads the text directly; narrowing the result of strtod would round twice and
        // could end one float away.
        EXPECT_EQ(d.ToFloat(), std::strtof(text.c_str(), nullptr)) << text;
        EXPECT_EQ(d.ToDouble(), std::strtod(text.c_str(), nullptr)) << text;
    }
}

// The last digit is rounded, not cut: 2/3 ends in 7. 1 divided by the largest value is about 1.3 ×
// 10^-29, under half of the smallest step, and becomes zero without an error. Quotients are
// compared by value, so trailing zeros do not matter.
TEST(DecimalTest, DividesToTwentyEightDigits) {
    struct Case {
        const char *a;
        const char *b;
        const char *quotient;
    };
    const Case cases[] = {
        {"1", "3", "0.3333333333333333333333333333"},
        {"2", "3", "0.6666666666666666666666666667"},
        {"10", "4", "2.5"},
        {"-7.5", "2.5", "-3"},
        {"1", "8", "0.125"},
        {"1000", "0.001", "1000000"},
        {"12345.678", "100", "123.45678"},
        {"79228162514264337593543950335", "1", "79228162514264337593543950335"},
        {"79228162514264337593543950335", "3", "26409387504754779197847983445"},
        {"1", "79228162514264337593543950335", "0.0000000000000000000000000000"},
        {"0.5", "0.0000000000000000000000000001", "5000000000000000000000000000"},
    };
    for (const Case &c : cases) {
        Decimal q = Decimal::Parse(c.a) / Decimal::Parse(c.b);
        EXPECT_EQ(q, Decimal::Parse(c.quotient)) << c.a << " / " << c.b << " = " << q.ToString();
    }
    // Division keeps digits a float would lose: 1/3 then to float equals the float of 1/3.
    EXPECT_EQ((Decimal(1) / Decimal(3)).ToFloat(), 1.0f / 3.0f);
    EXPECT_THROW(Decimal(1) / Decimal(0), std::domain_error);
    // Dividing by 0.5 doubles the largest value, which no longer fits in 96 bits.
    EXPECT_THROW(Decimal::Parse("79228162514264337593543950335") / Decimal::Parse("0.5"),
                 std::overflow_error);
}

TEST(DecimalTest, TryParseIntoLeavesTheTargetAloneOnFailure) {
    Decimal d = Decimal::Parse("7.25");
    EXPECT_FALSE(Decimal::TryParse("7..25", d));
    EXPECT_EQ(d.ToString(), "7.25");
    // The exponent cancels the one fractional digit, so the scale is 0 and the text is "-5", not
    // "-5.0".
    EXPECT_TRUE(Decimal::TryParse("-0.5e1", d));
    EXPECT_EQ(d.ToString(), "-5");
}

// Parse tells malformed text from a number that is too large by exception type, where TryParse
// gives an empty result for both.
TEST(DecimalTest, ParseThrowsTypedErrors) {
    EXPECT_THROW(Decimal::Parse("abc"), std::invalid_argument);
    EXPECT_THROW(Decimal::Parse("1e40"), std::overflow_error);
}

TEST(DecimalTest, VeryLongTextIsHandledQuickly) {
    // A fuzzed chart may carry a number of a million digits.
    std::string text = "0." + std::string(1000000, '3');
    Decimal d = Decimal::Parse(text);
    EXPECT_EQ(d.ToString(), "0.3333333333333333333333333333");
    std::string big(100000, '9');
    EXPECT_FALSE(Decimal::TryParse(big).has_value());
}

} // namespace
