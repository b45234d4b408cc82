// Hex digits for the escapes of file addresses and stored settings.
#include "engine/core/Hex.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, DigitsOfEitherCaseAndNothingElse) {
    // The rejected characters include the direct neighbours of the valid ranges: '/' and ':'
    // around the digits, '@' and 'G', '`' and 'g' around the letters.
    const std::pair<char, int> cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                                          {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1}, {':', -1},
                                          {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}};
    for (const auto &[c, value] : cases)
        EXPECT_EQ(Engine::HexDigitValue(c), value) << "'" << c << "'";
}

TEST(Hex, BytesBecomeTwoDigits) {
    std::string out;
    // The flag selects upper case. Each call appends, and small values keep their leading zero.
    Engine::AppendHexByte(out, 0x0a, true);
    Engine::AppendHexByte(out, 0xfe, true);
    Engine::AppendHexByte(out, 0xfe, false);
    Engine::AppendHexByte(out, 0x00, false);
    EXPECT_EQ(out, "0AFEfe00");
}

} // namespace
