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
    // The same, writing into out; false (out unchanged) when the text is refused.
    static bool TryParse(std::string_view text, Decimal &out);
    // As TryParse, throwing std::invalid_argument or std::overflow_error.
    static Decimal Parse(std::string_view text);

    // Text that parses back to the same value and scale ("-12.50", "0.001", "7").
    std::string ToString() const;
    // Cut toward zero; std::overflow_error when the whole part does not fit.
    int64_t ToInt64() const;
    int32_t ToInt32() const;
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

    // 96-bit mantissa (always below 2^96) kept in two words with the scale and the sign, so
    // a chart's hundreds of thousands of numbers stay compact and move as two stores.
    uint64_t lo_ = 0;
    uint64_t meta_ = 0; // bits 0-31 the mantissa's top, 32-39 the scale, 40 the sign
};

} // namespace Marrowbeat
