/*
 * Three separate walks over JSON text, none of them recursive, so deep nesting cannot exhaust the
 * call stack. Checker accepts or refuses a whole text by the grammar and keeps the open containers
 * in a vector; FirstError is its way in. TooDeep only counts brackets outside strings and holds to
 * the same kMaxDepth. Locate leans on simdjson instead and turns a path of keys and indexes into a
 * byte offset, which JsonValue uses to place its errors.
 */
#include "formats/JsonSyntax.h"

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

namespace Marrowbeat {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Walks one text; each Read* returns false with problem_ set.
class Checker final {
public:
    explicit Checker(std::string_view text) : text_(text) {}

    // The outer loop stands wherever a value is due, the inner one wherever a value has just
    // ended. Opening a container that is not empty goes round the outer loop again, a closing
    // bracket goes round the inner one, and a comma breaks out to the next value. For [1,2] the
    // bracket is pushed, 1 is read, the comma breaks out, 2 is read, the closing bracket pops, and
    // the empty stack at the end of the text means success.
    std::optional<JsonSyntax::Problem> Run() {
        // The containers open around the current place: '{' or '['.
        std::vector<char> open;
        SkipSpace();
        for (;;) {
            // Here a value is due.
            if (at_ >= text_.size()) {
                return Fail("expected a value, found the end of the text");
            }
            // The root is the first level; nothing may stand below the last one.
            if (open.size() >= JsonSyntax::kMaxDepth) {
                return Fail(JsonSyntax::TooDeepText());
            }
            const char c = text_[at_];
            if (c == '{' || c == '[') {
                open.push_back(c);
                ++at_;
                SkipSpace();
                // An empty container must be closed here, because past this point a value or key
                // is required. That is also why 1,024 nested arrays around nothing pass: the
                // innermost is pushed while 1,023 are open and popped before the depth test runs
                // again.
                if (at_ < text_.size() && text_[at_] == (c == '{' ? '}' : ']')) {
                    ++at_;
                    open.pop_back();
                } else if (c == '{') {
                    if (!Key()) {
                        return problem_;
                    }
                    continue;
                } else {
                    continue;
                }
            } else if (!Scalar()) {
                return problem_;
            }
            // A value has ended: what may follow it.
            for (;;) {
                SkipSpace();
                // Once no container is open the root is complete, and only white space may have
                // followed it.
                if (open.empty()) {
                    if (at_ != text_.size()) {
                        return Fail("text after the JSON value");
                    }
                    return std::nullopt;
                }
                if (at_ >= text_.size()) {
                    return Fail(open.back() == '{'
                                    ? "expected ',' or '}', found the end of the text"
                                    : "expected ',' or ']', found the end of the text");
                }
                const char next = text_[at_];
                const char close = open.back() == '{' ? '}' : ']';
                if (next == close) {
                    ++at_;
                    open.pop_back();
                    continue;
                }
                if (next != ',') {
                    return Fail(open.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
                }
                ++at_;
                SkipSpace();
                // A comma promises another member, so {"a":1,} fails in Key on the closing brace.
                // In an array the same slip, [1,], is caught by Scalar when the outer loop finds
                // the bracket where a value is due.
                if (open.back() == '{' && !Key()) {
                    return problem_;
                }
                break;
            }
        }
    }

private:
    // Records the current at_ as the place of the problem, so a caller must leave at_ on the
    // character it wants to point at before calling.
    std::optional<JsonSyntax::Problem> Fail(std::string what) {
        problem_ = JsonSyntax::Problem{at_, std::move(what)};
        return problem_;
    }

    // Fail for the readers that answer with a bool, so they can record and return in one
    // statement.
    bool Failed(std::string what) {
        Fail(std::move(what));
        return false;
    }

    void SkipSpace() {
        while (at_ < text_.size() && IsSpace(text_[at_])) {
            ++at_;
        }
    }

    // A key, its colon, and the space before its value.
    bool Key() {
        if (at_ >= text_.size() || text_[at_] != '"') {
            return Failed("expected a key in double quotes");
        }
        if (!String()) {
            return false;
        }
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != ':') {
            return Failed("expected ':' after the key");
        }
        ++at_;
        SkipSpace();
        return true;
    }

    // Needs at_ to be inside the text, which Run has checked. The first character alone decides
    // the kind, so "trve" is reported as a broken true and not as an unknown value.
    bool Scalar() {
        const char c = text_[at_];
        if (c == '"') {
            return String();
        }
        if (c == '-' || IsDigit(c)) {
            return Number();
        }
        for (std::string_view word : {"true", "false", "null"}) {
            if (c == word[0]) {
                if (text_.substr(at_, word.size()) != word) {
                    return Failed("expected " + std::string(word));
                }
                at_ += word.size();
                return true;
            }
        }
        return Failed("expected a value");
    }

    // Checks the form only, not the size: 1e999 passes. It stops at the first character that
    // cannot belong to the number and leaves that one to Run.
    bool Number() {
        if (text_[at_] == '-') {
            ++at_;
        }
        if (at_ >= text_.size() || !IsDigit(text_[at_])) {
            return Failed("expected a digit");
        }
        // A leading zero stands alone. In 012 the number ends after the 0, and Run then refuses
        // the 1 as something that may not follow a value.
        if (text_[at_] == '0') {
            ++at_;
        } else {
            while (at_ < text_.size() && IsDigit(text_[at_])) {
                ++at_;
            }
        }
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (at_ >= text_.size() || !IsDigit(text_[at_])) {
                return Failed("expected a digit after the decimal point");
            }
            while (at_ < text_.size() && IsDigit(text_[at_])) {
                ++at_;
            }
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
            }
            if (at_ >= text_.size() || !IsDigit(text_[at_])) {
                return Failed("expected a digit in the exponent");
            }
            while (at_ < text_.size() && IsDigit(text_[at_])) {
                ++at_;
            }
        }
        return true;
    }

    // Starts on the opening quote and ends just after the closing one. While an escape or a UTF-8
    // sequence is being checked at_ stays on its first byte, so an error points at its start.
    bool String() {
        const std::size_t start = at_;
        ++at_; // the opening quote
        while (at_ < text_.size()) {
            // Unsigned, because where char is signed the bytes from 0x80 up would be negative and
            // be taken for control characters below.
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) {
                return Failed("a control character inside a string");
            }
            if (c == '\\') {
                // A backslash as the last character leaves the string open, so it is reported as
                // one that never ends.
                if (at_ + 1 >= text_.size()) {
                    break;
                }
                const char e = text_[at_ + 1];
                if (e == 'u') {
                    for (std::size_t i = 2; i <= 5; ++i) {
                        if (at_ + i >= text_.size() || !IsHex(text_[at_ + i])) {
                            return Failed("expected four hex digits after \\u");
                        }
                    }
                    // The backslash, the u and four digits.
                    at_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return Failed("an unknown escape in a string");
                }
                at_ += 2;
                continue;
            }
            if (c < 0x80) {
                ++at_;
                continue;
            }
            if (!Utf8()) {
                return false;
            }
        }
        // Back to the opening quote: the end of the text would say nothing about which string was
        // left open.
        at_ = start;
        return Failed("a string that never ends");
    }

    // One multi-byte UTF-8 sequence at at_ (shortest form, no surrogates, at most U+10FFFF).
    bool Utf8() {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
        const unsigned char c = byte(0);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The bytes 0xc0 and 0xc1 could only start an overlong form and those above 0xf4 only a
        // code past U+10FFFF, so they fall through to the refusal with the stray continuation
        // bytes.
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
            code = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            code = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            code = c & 0x07u;
        } else {
            return Failed("text that is not UTF-8");
        }
        // Must come before the loop, which reads length bytes without looking at the end again.
        if (at_ + length > text_.size()) {
            return Failed("text that is not UTF-8");
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xc0u) != 0x80u) {
                return Failed("text that is not UTF-8");
            }
            // Each continuation byte adds six bits: e2 82 ac starts as 0x2, becomes 0x82 and ends
            // as 0x20ac.
            code = (code << 6) | (byte(i) & 0x3fu);
        }
        // The lead byte alone does not rule out every long form: e0 9f bf decodes to 0x7ff, which
        // fits in two bytes and is refused here.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) {
            return Failed("text that is not UTF-8");
        }
        at_ += length;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::optional<JsonSyntax::Problem> problem_;
};

} // namespace

std::string JsonSyntax::TooDeepText() {
    return "nested deeper than " + std::to_string(kMaxDepth) + " levels of objects and arrays";
}

// Judges depth and nothing else: a closing bracket of either kind ends a level, and broken JSON is
// not reported as such.
std::optional<std::size_t> JsonSyntax::TooDeep(std::string_view text) {
    // Only quotes, backslashes and brackets change what the walk knows; the characters
    // between them (most of a chart: digits and commas) are passed over, sixteen at a time
    // where the processor compares that many at once.
    std::size_t depth = 0;
    bool inString = false;
    std::size_t skipTo = 0; // the character after a backslash in a string means nothing here
    const char *const data = text.data();
    const std::size_t size = text.size();
    // The character at `at`, one of those that matter; the place of the fault when it is one.
    const auto step = [&](std::size_t at) -> std::optional<std::size_t> {
        // In a string, a backslash at 5 sets skipTo to 7, so an escaped quote at 6 does not end
        // the string and the character at 7 counts again.
        if (at < skipTo) {
            return std::nullopt;
        }
        const char c = data[at];
        if (inString) {
            if (c == '\\') {
                skipTo = at + 2;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The root is the first level: a container at the last level may only be empty.
            if (++depth > kMaxDepth) {
                return at;
            }
            // The last level is allowed only around nothing, so the walk looks past the white
            // space for a closing bracket. Anything else is the fault, and its own place is
            // returned, not that of the bracket. A text that ends here is not too deep.
            if (depth == kMaxDepth) {
                std::size_t next = at + 1;
                while (next < size && IsSpace(data[next])) {
                    ++next;
                }
                if (next < size && data[next] != ']' && data[next] != '}') {
                    return next;
                }
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only with depth above zero; a stray closing bracket would otherwise wrap the
            // unsigned count round to a huge depth.
            --depth;
        }
        return std::nullopt;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // Setting bit 0x20 turns 0x5b into 0x7b and 0x5d into 0x7d, so two comparisons cover four
    // brackets. Quotes and backslashes are compared with the unfolded bytes, since folding would
    // turn the control character 0x02 into a quote and a backslash into a bar.
    const __m128i lower = _mm_set1_epi8(0x20); // '[' and ']' become '{' and '}'
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    // Only whole blocks of sixteen, so the load never reads past the end of the text.
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i folded = _mm_or_si128(v, lower);
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
            _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)))));
        while (mask != 0) {
            // The lowest set bit is the earliest character. The order matters because step carries
            // inString, depth and skipTo from one character to the next.
            if (std::optional<std::size_t> fault =
                    step(i + static_cast<std::size_t>(std::countr_zero(mask)))) {
                return fault;
            }
            // Clears the lowest set bit: binary 1010 becomes 1000, so offset 1 is followed by
            // offset 3.
            mask &= mask - 1;
        }
    }
#endif
    // The rest, fewer than sixteen characters after the block loop, or the whole text without
    // SSE2. The state lives outside step, so a string or escape begun in the last block carries on
    // here.
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '"' || c == '\\' || c == '[' || c == ']' || c == '{' || c == '}') {
            if (std::optional<std::size_t> fault = step(i)) {
                return fault;
            }
        }
    }
    return std::nullopt;
}

std::optional<JsonSyntax::Problem> JsonSyntax::FirstError(std::string_view text) {
    return Checker(text).Run();
}

// Takes one step of the path at a time and moves found only once that step has led to a value, so
// every early return gives the deepest place reached. In {"a":[5,7]} the path a, 1 goes from 0 to
// 5 to 8, while a, 9 stops at 5, the start of the array.
std::size_t JsonSyntax::Locate(std::string_view text, const std::vector<std::string_view> &path,
                               KeyMatch keyMatch, Duplicates duplicates) {
    namespace od = simdjson::ondemand;
    simdjson::padded_string padded(text);
    // The walk below goes forward through the text on demand, which is only safe on a
    // whole, valid document: anything else has no place to point at.
    simdjson::dom::parser validator;
    if (validator.parse(padded).error()) {
        return 0;
    }
    od::parser parser;
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return 0;
    }
    od::value value;
    if (doc.get_value().get(value)) {
        return 0;
    }
    const auto matches = [keyMatch](std::string_view key, std::string_view wanted) {
        return keyMatch != nullptr ? keyMatch(key, wanted) : key == wanted;
    };
    // The padded copy holds the same bytes as text, so a distance from its start is also an offset
    // in text.
    const char *base = padded.data();
    std::size_t found = static_cast<std::size_t>(value.raw_json_token().data() - base);
    for (std::string_view step : path) {
        od::json_type type;
        if (value.type().get(type)) {
            return found;
        }
        if (type == od::json_type::array) {
            long index = -1;
            const auto parsed = std::from_chars(step.data(), step.data() + step.size(), index);
            // The whole step must be a number from 0 up: an empty step, "1x" and "-1" end the walk
            // at the array itself.
            if (parsed.ec != std::errc() || parsed.ptr != step.data() + step.size() || index < 0) {
                return found;
            }
            od::array array;
            if (value.get_array().get(array)) {
                return found;
            }
            long i = 0;
            bool reached = false;
            for (auto element : array) {
                if (i++ == index) {
                    if (element.get(value)) {
                        return found;
                    }
                    reached = true;
                    break;
                }
            }
            if (!reached) {
                return found;
            }
        } else if (type == od::json_type::object) {
            od::object object;
            if (value.get_object().get(object)) {
                return found;
            }
            // Find the key that counts, then go back to it.
            long wanted = -1;
            long i = 0;
            for (auto field : object) {
                std::string_view key;
                if (!field.unescaped_key().get(key) && matches(key, step)) {
                    wanted = i;
                    if (duplicates == Duplicates::FirstWins) {
                        break;
                    }
                }
                ++i;
            }
            // The first pass has used up the object, and with LastWins it runs to the end before
            // the answer is known, so the object is rewound and walked again to field number
            // wanted. In {"a":1,"a":2} that is 0 for FirstWins and 1 for LastWins.
            if (wanted < 0 || object.reset().error()) {
                return found;
            }
            i = 0;
            for (auto field : object) {
                if (i++ == wanted) {
                    if (field.value().get(value)) {
                        return found;
                    }
                    break;
                }
            }
        } else {
            return found;
        }
        found = static_cast<std::size_t>(value.raw_json_token().data() - base);
    }
    return found;
}

} // namespace Marrowbeat
