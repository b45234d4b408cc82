// Hex digits, for the escapes of file addresses and stored settings.
#pragma once

#include <string>

namespace Engine {

// The value of one hex digit of either case, or -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends the byte as two hex digits, upper or lower case.
inline void AppendHexByte(std::string &out, unsigned char byte, bool upperCase) {
    const char *digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

} // namespace Engine
