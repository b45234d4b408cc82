/*
 * Holds the longer paths of a decimal whose value is mantissa / 10^scale: parsing, printing,
 * conversion, division and comparison. Work is done in 128-bit integers, and results are brought
 * back below 2^96 with a scale of 0 to 28 before the private constructor packs them. ParseSlow and
 * Divide each do their own half-to-even rounding, and both give up a fractional digit when
 * rounding up reaches 2^96. Text arrives in ParseSlow only when the header's inline TryParse
 * cannot finish it.
 */
#include "formats/Decimal.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace Marrowbeat {

namespace {

using U128 = unsigned __int128;
constexpr U128 kLimit = U128(1) << 96; // mantissas stay strictly below this

// There is no overflow check: 128 bits hold powers up to 10^38, well above the largest scale of
// 28.
U128 Pow10(int n) {
    U128 p = 1;
    for (int i = 0; i < n; ++i) {
        p *= 10;
    }
    return p;
}

// Multiplies by 10^n; false when the result would not fit in 128 bits.
bool MulPow10(U128 &value, int n) {
    // On false, value has already been multiplied part of the way, so the caller must discard it.
    for (int i = 0; i < n; ++i) {
        if (value > std::numeric_limits<U128>::max() / 10) {
            return false;
        }
        value *= 10;
    }
    return true;
}

std::string DigitsOf(U128 value) {
    if (value == 0) {
        return "0";
    }
    // The largest 128-bit number has 39 digits. They come out lowest first, so the buffer is
    // filled from its end.
    char buf[48];
    int pos = 48;
    while (value != 0) {
        buf[--pos] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    return std::string(buf + pos, buf + 48);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

Decimal::Decimal(int64_t value) {
    // Widening before negating lets the smallest int64_t through: -2^63 becomes the mantissa 2^63,
    // which has no positive int64_t form.
    U128 m = value < 0 ? U128(0) - U128(static_cast<__int128>(value)) : U128(value);
    lo_ = static_cast<uint64_t>(m);
    meta_ = Meta(static_cast<uint32_t>(m >> 64), 0, value < 0);
}

// The mantissa must already be below 2^96, as the cast to 32 bits drops anything higher. A zero
// loses its sign here, so callers need not check for negative zero.
Decimal::Decimal(U128 mantissa, int scale, bool negative)
    : lo_(static_cast<uint64_t>(mantissa)),
      meta_(Meta(static_cast<uint32_t>(mantissa >> 64), scale, negative && mantissa != 0)) {}

std::optional<Decimal> Decimal::TryParse(std::string_view text) {
    Decimal d;
    if (TryParse(text, d)) {
        return d;
    }
    return std::nullopt;
}

bool Decimal::TryParseSlow(std::string_view text, Decimal &out) {
    std::optional<Decimal> slow = ParseSlow(text);
    if (slow) {
        out = *slow;
    }
    return slow.has_value();
}

// Reduces the text to a digit string and a power of ten, then fits that into 96 bits. "1.25e-1"
// gives digits "125" and exponent -3, hence mantissa 125 at scale 3. A negative scale multiplies
// the digits out, and any other scale may drop trailing digits and round.
std::optional<Decimal> Decimal::ParseSlow(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Significant digits without leading zeros, and the power of ten of the last one.
    std::string digits;
    long long exponent = 0;
    std::size_t intStart = i;
    if (i + 1 < text.size() && text[i] == '0' && IsDigit(text[i + 1])) {
        return std::nullopt; // a leading zero: not JSON number text
    }
    while (i < text.size() && IsDigit(text[i])) {
        // Leading zeros are not stored, but those after the point still lower the exponent: "0.05"
        // gives digits "5" and exponent -2.
        if (!(digits.empty() && text[i] == '0')) {
            digits.push_back(text[i]);
        }
        ++i;
    }
    if (i == intStart) {
        return std::nullopt;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fracStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            if (!(digits.empty() && text[i] == '0')) {
                digits.push_back(text[i]);
            }
            --exponent;
            ++i;
        }
        if (i == fracStart) {
            return std::nullopt;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        std::size_t expStart = i;
        long long e = 0;
        while (i < text.size() && IsDigit(text[i])) {
            if (e < 1000000000LL) { // saturate: anything this large is zero or overflow
                e = e * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (i == expStart) {
            return std::nullopt;
        }
        exponent += expNegative ? -e : e;
    }
    if (i != text.size()) {
        return std::nullopt;
    }

    // value = digits x 10^exponent; the scale we would like is -exponent.
    long long scale = -exponent;
    // Zero keeps its written scale, clamped to the range: "0e-40" gets scale 28 and "0e5" gets
    // scale 0.
    if (digits.empty()) {
        int zeroScale = static_cast<int>(scale < 0 ? 0 : (scale > kMaxScale ? kMaxScale : scale));
        return Decimal(U128(0), zeroScale, false);
    }
    if (scale < 0) {
        // A whole number with trailing zeros implied by the exponent.
        if (static_cast<long long>(digits.size()) - scale > 29) {
            return std::nullopt;
        }
        U128 m = 0;
        for (char c : digits) {
            m = m * 10 + static_cast<unsigned>(c - '0');
        }
        if (!MulPow10(m, static_cast<int>(-scale)) || m >= kLimit) {
            return std::nullopt;
        }
        return Decimal(m, 0, negative);
    }

    // Drop trailing digits until the scale is at most 28 and the mantissa fits in 96 bits.
    long long len = static_cast<long long>(digits.size());
    // drop counts the trailing digits given up, each of which lowers the scale by one. It can
    // exceed len: "9e-30" has one digit and scale 30, so drop is 2 and keep is -1.
    long long drop = scale > kMaxScale ? scale - kMaxScale : 0;
    if (len - drop > 29) {
        // No 96-bit mantissa has more than 29 digits: cut there at once.
        if (len - 29 > scale) {
            return std::nullopt;
        }
        drop = len - 29;
    }
    auto prefixValue = [&](long long keep, U128 &out) {
        out = 0;
        if (keep > 39) {
            return false;
        }
        for (long long k = 0; k < keep; ++k) {
            if (out > (std::numeric_limits<U128>::max() - 9) / 10) {
                return false;
            }
            out = out * 10 + static_cast<unsigned>(digits[static_cast<std::size_t>(k)] - '0');
        }
        return true;
    };
    U128 m = 0;
    // A 29-digit prefix can still be too large, for example one that starts with 8, and then one
    // more digit goes. Once no fractional digit is left to drop, the whole part itself does not
    // fit.
    while (true) {
        long long keep = len - drop;
        // Every digit is dropped, yet rounding may still give 1: "6e-29" has keep 0 and first
        // dropped digit 6, so it becomes 1 at scale 28. "5e-29" is a tie and goes to the even 0.
        if (keep <= 0) {
            m = 0;
            break;
        }
        if (prefixValue(keep, m) && m < kLimit) {
            break;
        }
        if (scale - drop <= 0) {
            return std::nullopt;
        }
        ++drop;
    }
    if (drop > 0) {
        long long keep = len - drop;
        // The first dropped digit decides; a 5 with nothing after it rounds to even.
        char first = keep >= 0 ? digits[static_cast<std::size_t>(keep)] : '0';
        bool tail = false;
        for (long long k = (keep >= 0 ? keep + 1 : 0); k < len; ++k) {
            if (digits[static_cast<std::size_t>(k)] != '0') {
                tail = true;
                break;
            }
        }
        // With keep below zero, the first dropped position is an implied zero in front of the
        // stored digits, so nothing rounds up.
        if (keep < 0) {
            first = '0';
        }
        bool up = first > '5' || (first == '5' && (tail || (m & 1) != 0));
        if (up) {
            ++m;
            // Rounding up can land exactly on 2^96, one too many for the mantissa. Dividing by ten
            // gives 7922816251426433759354395034 and costs one fractional digit, so the number is
            // refused if there is none.
            if (m >= kLimit) {
                if (scale - drop <= 0) {
                    return std::nullopt;
                }
                m = (m + 5) / 10; // 2^96 ends in 6: no tie to worry about
                ++drop;
            }
        }
    }
    return Decimal(m, static_cast<int>(scale - drop), negative);
}

Decimal Decimal::Parse(std::string_view text) {
    std::optional<Decimal> d = TryParse(text);
    if (!d) {
        // from_chars only classifies the failure here, and its value is not used. "1e40" is read
        // to the end and reported as an overflow, while "abc" is reported as not a number.
        bool syntaxOk = false;
        // Tell an out-of-range number apart from text that is not a number at all.
        std::string probe(text);
        double v = 0;
        auto [end, ec] = std::from_chars(probe.data(), probe.data() + probe.size(), v);
        syntaxOk = end == probe.data() + probe.size() &&
                   (ec == std::errc() || ec == std::errc::result_out_of_range);
        if (syntaxOk) {
            throw std::overflow_error("Value was either too large or too small for a Decimal: " +
                                      probe);
        }
        throw std::invalid_argument("not a decimal number: \"" + probe + "\"");
    }
    return *d;
}

std::string Decimal::ToString() const {
    std::string digits = DigitsOf(mantissa());
    if (scale() > 0) {
        // Pads so that a digit stands before the point: mantissa 5 at scale 3 becomes "0005", then
        // "0.005". Trailing zeros stay, which keeps the scale when the text is parsed again.
        if (static_cast<int>(digits.size()) <= scale()) {
            digits.insert(
                0, static_cast<std::size_t>(scale() + 1 - static_cast<int>(digits.size())), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(scale()), 1, '.');
    }
    if (IsNegative()) {
        digits.insert(0, 1, '-');
    }
    return digits;
}

Decimal::U128 Decimal::WholePart() const {
    // Most chart values are small: a 64-bit division does, the 128-bit one is slow.
    static constexpr uint64_t kPow10[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull,
                                          10000000000000000000ull};
    // The table ends at 10^19, the largest power of ten that fits in 64 bits, so scale 20 and
    // above take the 128-bit route.
    if (hi() == 0 && scale() < 20) {
        return lo_ / kPow10[scale()];
    }
    return mantissa() / Pow10(scale());
}

int64_t Decimal::ToInt64() const {
    U128 whole = WholePart();
    if (IsNegative()) {
        // The negative side reaches one further, to -9223372036854775808. The fraction is already
        // cut off, so 9223372036854775807.9 still fits.
        if (whole > U128(std::numeric_limits<int64_t>::max()) + 1) {
            throw std::overflow_error("Value was either too large or too small for an Int64: " +
                                      ToString());
        }
        return static_cast<int64_t>(U128(0) - whole);
    }
    if (whole > U128(std::numeric_limits<int64_t>::max())) {
        throw std::overflow_error("Value was either too large or too small for an Int64: " +
                                  ToString());
    }
    return static_cast<int64_t>(whole);
}

int32_t Decimal::ToInt32Slow() const {
    U128 whole = WholePart();
    U128 limit = IsNegative() ? U128(2147483648u) : U128(2147483647u);
    if (whole > limit) {
        throw std::overflow_error("Value was either too large or too small for an Int32: " +
                                  ToString());
    }
    // Negating in 64 bits is needed for 2147483648, which has no positive int32_t form.
    int64_t v = static_cast<int64_t>(whole);
    return static_cast<int32_t>(IsNegative() ? -v : v);
}

namespace {
// Powers of ten exact in a float (5^10 < 2^24) and in a double (5^22 < 2^53).
constexpr float kFloatPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double kDoublePow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
} // namespace

float Decimal::ToFloat() const {
    // A mantissa and a power of ten both exact in a float: one division rounds correctly,
    // to what the text conversion below gives (most chart numbers are such).
    if (hi() == 0 && lo_ <= (1ull << 24) && scale() <= 10) {
        const float value = static_cast<float>(lo_) / kFloatPow10[scale()];
        return IsNegative() ? -value : value;
    }
    // The exact digits go through a correctly rounding text-to-float conversion.
    std::string text = DigitsOf(mantissa()) + "e-" + std::to_string(scale());
    // The conversion result is not checked: magnitudes other than zero lie between 1e-28 and about
    // 7.9e28, well inside the range of a float.
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return IsNegative() ? -value : value;
}

// Works as ToFloat does, with the limits of a double: integers up to 2^53 and powers up to 10^22
// are exact, so the division rounds only once.
double Decimal::ToDouble() const {
    if (hi() == 0 && lo_ <= (1ull << 53) && scale() <= 22) {
        const double value = static_cast<double>(lo_) / kDoublePow10[scale()];
        return IsNegative() ? -value : value;
    }
    std::string text = DigitsOf(mantissa()) + "e-" + std::to_string(scale());
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return IsNegative() ? -value : value;
}

// Long division: the integer quotient comes first, then one decimal digit per turn from the
// remainder. For 1 / 8, m goes 0, 1, 12, 125 while the scale goes from 0 to 3, and the zero
// remainder ends it with 0.125.
Decimal Decimal::Divide(const Decimal &a, const Decimal &b) {
    if (b.mantissa() == 0) {
        throw std::domain_error("Attempted to divide by zero.");
    }
    const U128 mb = b.mantissa();
    U128 m = a.mantissa() / mb;
    U128 r = a.mantissa() % mb;
    // value = m x 10^-resultScale, with more digits generated as long as they fit.
    int resultScale = a.scale() - b.scale();
    int pending = -1; // a digit computed but not taken, used for rounding
    while (true) {
        if (resultScale >= 0 && (r == 0 || resultScale >= kMaxScale)) {
            break;
        }
        r *= 10; // r < mb < 2^96, so this stays within 128 bits
        int digit = static_cast<int>(r / mb);
        r %= mb;
        U128 next = m * 10 + static_cast<unsigned>(digit);
        if (m <= (kLimit - 1) / 10 && next < kLimit) {
            m = next;
            ++resultScale;
        } else {
            // The mantissa is full while whole digits are still owed, so the quotient is above the
            // largest value.
            if (resultScale < 0) {
                throw std::overflow_error("Value was either too large or too small for a Decimal.");
            }
            pending = digit;
            break;
        }
    }
    if (m >= kLimit) {
        throw std::overflow_error("Value was either too large or too small for a Decimal.");
    }
    // The loop stopped at scale 28 with a remainder, so the rounding digit is worked out now. For
    // 2 / 3 the loop leaves 28 sixes, and the next 6 turns the last of them into a 7.
    if (pending < 0 && r != 0) {
        r *= 10;
        pending = static_cast<int>(r / mb);
        r %= mb;
    }
    if (pending >= 0) {
        // r is what remains after the pending digit, so a 5 is a true tie only when r is zero.
        bool up = pending > 5 || (pending == 5 && (r != 0 || (m & 1) != 0));
        if (up) {
            ++m;
            // The same carry as in ParseSlow: one fractional digit is given up to get back under
            // the limit, and with none left the quotient is out of range.
            if (m >= kLimit) {
                m = (m + 5) / 10;
                --resultScale;
                if (resultScale < 0) {
                    throw std::overflow_error(
                        "Value was either too large or too small for a Decimal.");
                }
            }
        }
    }
    return Decimal(m, resultScale, a.IsNegative() != b.IsNegative());
}

Decimal Decimal::operator-() const {
    return Decimal(mantissa(), scale(), !negativeBit());
}

std::strong_ordering operator<=>(const Decimal &a, const Decimal &b) {
    // IsNegative is false for zero whatever its sign bit, so zeros of different scales compare
    // equal.
    bool an = a.IsNegative();
    bool bn = b.IsNegative();
    if (an != bn) {
        return an ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Compare magnitudes at a common scale; a mantissa that overflows 128 bits when scaled
    // is larger than any other (which is below 2^96).
    U128 ma = a.mantissa();
    U128 mb = b.mantissa();
    std::strong_ordering magnitude = std::strong_ordering::equal;
    // The side with the smaller scale is multiplied up: 1.5 against 1.50 turns 15 into 150 and
    // finds them equal. The condition runs first, so the comparison sees the scaled mantissa.
    if (a.scale() < b.scale()) {
        magnitude =
            MulPow10(ma, b.scale() - a.scale()) ? (ma <=> mb) : std::strong_ordering::greater;
    } else if (b.scale() < a.scale()) {
        magnitude = MulPow10(mb, a.scale() - b.scale()) ? (ma <=> mb) : std::strong_ordering::less;
    } else {
        magnitude = ma <=> mb;
    }
    // For two negative numbers the larger magnitude is the smaller value, so the result is
    // reversed: -3 is less than -2.
    if (an) {
        return 0 <=> magnitude;
    }
    return magnitude;
}

} // namespace Marrowbeat
