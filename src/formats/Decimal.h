// Exact base-10 number: a 96-bit mantissa, a scale of 0..28 and a sign, so chart times read
// from JSON keep every digit they were written with (up to 28-29 significant digits).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowbeat {

class Decimal final {
public:
    static constexpr int kMaxScale = 28;

    Decimal() = default;
    Decimal(int64_t value); // NOLINT: integers convert implicitly, as in note triples

    // Parses number text: an optional '-', digits, an optional fraction and an optional
    // exponent (the JSON number grammar; "1." and ".5" are refused). Digits beyond what
    // 96 bits and scale 28 hold are rounded half to even. nullopt on malformed text or on
    // a magnitude above 79228162514264337593543950335.
    static std::optional<Decimal> TryParse(std::string_view text);
    // The same, writing into out; false (out unchanged) when the text is refused. Inline,
    // so the short numbers charts are made of parse where they are read.
    static bool TryParse(std::string_view text, Decimal &out) {
        // No exponent and at most 19 digits in all: they fit one 64-bit accumulator.
        const char *p = text.data();
        const char *const end = p + text.size();
        const bool negative = p != end && *p == '-';
        p += negative ? 1 : 0;
        // JSON numbers have no leading zeros ("01", "-007"): not numbers at all.
        if (p != end && *p == '0' && p + 1 != end && IsDigitChar(p[1])) {
            return false;
        }
        uint64_t m = 0;
        int digits = 0;
        const char *intStart = p;
        while (p != end && IsDigitChar(*p) && digits < 19) {
            m = m * 10 + static_cast<unsigned>(*p - '0');
            ++digits;
            ++p;
        }
        int fraction = 0;
        bool ok = p != intStart;
        if (ok && p != end && *p == '.') {
            ++p;
            const char *fracStart = p;
            while (p != end && IsDigitChar(*p) && digits < 19) {
                m = m * 10 + static_cast<unsigned>(*p - '0');
                ++digits;
                ++p;
            }
            fraction = static_cast<int>(p - fracStart);
            ok = fraction > 0;
        }
        if (ok && p == end) {
            out.lo_ = m;
            out.meta_ = Meta(0, fraction, negative && m != 0);
            return true;
        }
        return TryParseSlow(text, out);
    }
    // A number of up to 19 digits as it is written: mantissa digits, digits after the point
    // (scale 0..19) and the sign. For readers that scan the digits themselves.
    static Decimal FromDigits(uint64_t mantissa, int scale, bool negative) {
        Decimal d;
        d.lo_ = mantissa;
        d.meta_ = Meta(0, scale, negative && mantissa != 0);
        return d;
    }
    // As TryParse, throwing std::invalid_argument or std::overflow_error.
    static Decimal Parse(std::string_view text);

    // Text that parses back to the same value and scale ("-12.50", "0.001", "7").
    std::string ToString() const;
    // Cut toward zero; std::overflow_error when the whole part does not fit.
    int64_t ToInt64() const;
    int32_t ToInt32() const {
        // A small whole number (a note's lane) needs no division.
        if ((meta_ & 0x1FF'FFFF'FFFFull) == 0 && lo_ <= 2147483647u) { // whole, positive, small
            return static_cast<int32_t>(lo_);
        }
        return ToInt32Slow();
    }
    // The float nearest to the exact value (ties to even).
    float ToFloat() const;
    double ToDouble() const;

    // Quotient rounded half to even to the digits that 96 bits and scale 28 hold;
    // std::domain_error on division by zero, std::overflow_error when out of range.
    static Decimal Divide(const Decimal &a, const Decimal &b);
    Decimal operator/(const Decimal &other) const { return Divide(*this, other); }
    Decimal operator-() const;

    bool IsZero() const { return lo_ == 0 && hi() == 0; }
    bool IsNegative() const { return negativeBit() && !IsZero(); }
    int scale() const { return static_cast<int>((meta_ >> 32) & 0xFF); }

    // Compared by value: 1.50 == 1.5.
    friend std::strong_ordering operator<=>(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) {
        return (a <=> b) == std::strong_ordering::equal;
    }

private:
    using U128 = unsigned __int128;
    Decimal(U128 mantissa, int scale, bool negative);
    U128 mantissa() const { return (static_cast<U128>(hi()) << 64) | lo_; }
    uint32_t hi() const { return static_cast<uint32_t>(meta_); }
    bool negativeBit() const { return ((meta_ >> 40) & 1) != 0; }
    static uint64_t Meta(uint32_t hi, int scale, bool negative) {
        return hi | (static_cast<uint64_t>(scale & 0xFF) << 32) |
               (static_cast<uint64_t>(negative ? 1 : 0) << 40);
    }
    U128 WholePart() const;
    static std::optional<Decimal> ParseSlow(std::string_view text);
    static bool TryParseSlow(std::string_view text, Decimal &out);
    int32_t ToInt32Slow() const;
    static bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

    // 96-bit mantissa (always below 2^96) kept in two words with the scale and the sign, so
    // a chart's hundreds of thousands of numbers stay compact and move as two stores.
    uint64_t lo_ = 0;
    uint64_t meta_ = 0; // bits 0-31 the mantissa's top, 32-39 the scale, 40 the sign
};

} // namespace Marrowbeat
