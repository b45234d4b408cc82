/*
 * Reads a parsed document through small values that pair a simdjson element with the shared source
 * text and the path that led to it. Going down with operator[] never throws: a child that is not
 * there becomes a value without an element that still knows its path. The As readers then give
 * their fallback, while the Require readers go through Fail, which turns the path back into a line
 * and column. An element points into its parser's memory, so the JsonDocument must outlive the
 * values taken from it.
 */
#include "formats/JsonValue.h"

#include <cmath>

#include "formats/FormatError.h"
#include "formats/JsonSyntax.h"

#include <limits>

namespace Marrowbeat {

using simdjson::dom::element_type;

JsonValue::JsonValue(simdjson::dom::element element, std::shared_ptr<const JsonSource> source,
                     std::string path)
    : element_(element), source_(std::move(source)), path_(std::move(path)), present_(true) {}

// This test and those below ask present_ first, since a missing value has no element to question.
// A missing key is therefore not null; only a null written in the text is.
bool JsonValue::IsNull() const {
    return present_ && element_.is_null();
}
bool JsonValue::IsObject() const {
    return present_ && element_.is_object();
}
bool JsonValue::IsArray() const {
    return present_ && element_.is_array();
}
bool JsonValue::IsString() const {
    return present_ && element_.is_string();
}
bool JsonValue::IsNumber() const {
    return present_ && element_.is_number();
}
bool JsonValue::IsBool() const {
    return present_ && element_.is_bool();
}

const std::string &JsonValue::source() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string kUnknown = "<json>";
    return source_ ? source_->name : kUnknown;
}

// Throws on every path; the Require readers rely on that and read on after it without a return.
void JsonValue::Fail(const std::string &expected) const {
    const std::string detail = "at " + (path_.empty() ? std::string("/") : path_) + ": expected " +
                               expected + (present_ ? "" : ", found nothing");
    if (!source_) {
        throw FormatError(source(), 0, detail);
    }
    // Splits the path at its slashes, so "/notes/2" gives the steps notes and 2. The root's empty
    // path gives no steps and points at the root value. For a missing value Locate stops at the
    // nearest container that exists, so the error points there.
    std::vector<std::string_view> steps;
    std::string_view rest = path_;
    while (!rest.empty()) {
        rest.remove_prefix(1); // the '/'
        const std::size_t slash = rest.find('/');
        steps.push_back(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    throw FormatError::InText(source(), source_->text, JsonSyntax::Locate(source_->text, steps),
                              detail);
}

JsonValue JsonValue::Missing(std::shared_ptr<const JsonSource> source, std::string path) {
    JsonValue v;
    v.source_ = std::move(source);
    v.path_ = std::move(path);
    return v;
}

JsonValue JsonValue::operator[](std::string_view key) const {
    // Asking a missing value or a scalar also ends here, so in v["a"]["b"] without an "a" the path
    // still grows to "/a/b" and the later error names all of it.
    if (!IsObject()) {
        return Missing(source_, path_ + "/" + std::string(key));
    }
    simdjson::dom::element child;
    if (element_.get_object().at_key(key).get(child)) {
        return Missing(source_, path_ + "/" + std::string(key));
    }
    return JsonValue(child, source_, path_ + "/" + std::string(key));
}

JsonValue JsonValue::operator[](std::size_t index) const {
    if (!IsArray()) {
        return Missing(source_, path_ + "/" + std::to_string(index));
    }
    simdjson::dom::element child;
    if (element_.get_array().at(index).get(child)) {
        return Missing(source_, path_ + "/" + std::to_string(index));
    }
    return JsonValue(child, source_, path_ + "/" + std::to_string(index));
}

std::size_t JsonValue::Size() const {
    if (IsArray()) {
        return element_.get_array().size();
    }
    if (IsObject()) {
        return element_.get_object().size();
    }
    return 0;
}

std::vector<JsonValue> JsonValue::Items() const {
    std::vector<JsonValue> items;
    if (!IsArray()) {
        return items;
    }
    std::size_t i = 0;
    for (simdjson::dom::element child : element_.get_array()) {
        items.emplace_back(child, source_, path_ + "/" + std::to_string(i++));
    }
    return items;
}

// Keeps the order of the text and repeated keys, where operator[] yields a single value for a key.
std::vector<std::pair<std::string, JsonValue>> JsonValue::Members() const {
    std::vector<std::pair<std::string, JsonValue>> members;
    if (!IsObject()) {
        return members;
    }
    for (auto field : element_.get_object()) {
        std::string key(field.key);
        members.emplace_back(key, JsonValue(field.value, source_, path_ + "/" + key));
    }
    return members;
}

std::string JsonValue::AsString(std::string fallback) const {
    std::string_view s;
    if (IsString() && !element_.get_string().get(s)) {
        return std::string(s);
    }
    return fallback;
}

int64_t JsonValue::AsInt64(int64_t fallback) const {
    if (!IsNumber()) {
        return fallback;
    }
    int64_t i = 0;
    // Fails for a number written with a fraction or exponent and for one above the signed range;
    // those are tried as a double next.
    if (!element_.get_int64().get(i)) {
        return i;
    }
    double d = 0;
    // The bounds lie just inside the 64-bit range, because casting a double outside it is
    // undefined. 3.7 gives 3 and -3.7 gives -3; 1e19 gives the fallback.
    if (!element_.get_double().get(d) && d > -9.2e18 && d < 9.2e18) {
        return static_cast<int64_t>(d); // cut toward zero, as the chart rule does
    }
    return fallback;
}

int32_t JsonValue::AsInt(int32_t fallback) const {
    if (!IsNumber()) {
        return fallback;
    }
    // The smallest 64-bit value serves as the inner fallback: it lies below the 32-bit range, so a
    // number AsInt64 could not hold also ends in this method's own fallback.
    int64_t v = AsInt64(std::numeric_limits<int64_t>::min());
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        return fallback;
    }
    return static_cast<int32_t>(v);
}

double JsonValue::AsDouble(double fallback) const {
    double d = 0;
    if (IsNumber() && !element_.get_double().get(d)) {
        return d;
    }
    return fallback;
}

// The fallback covers only what is not a number. A number too large for a float, such as 1e39,
// throws from RequireFloat.
float JsonValue::AsFloat(float fallback) const {
    return IsNumber() ? RequireFloat() : fallback;
}

bool JsonValue::AsBool(bool fallback) const {
    bool b = false;
    if (IsBool() && !element_.get_bool().get(b)) {
        return b;
    }
    return fallback;
}

std::string JsonValue::RequireString() const {
    if (!IsString()) {
        Fail("a string");
    }
    return AsString();
}

int64_t JsonValue::RequireInt64() const {
    if (!IsNumber()) {
        Fail("a number");
    }
    int64_t i = 0;
    if (!element_.get_int64().get(i)) {
        return i;
    }
    double d = AsDouble();
    // Written as a negated range so that a NaN would fail it too. Fractions are not refused: 2.5
    // is read as 2.
    if (!(d > -9.2e18 && d < 9.2e18)) {
        Fail("a 64-bit integer");
    }
    return static_cast<int64_t>(d);
}

int32_t JsonValue::RequireInt() const {
    int64_t v = RequireInt64();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Fail("a 32-bit integer");
    }
    return static_cast<int32_t>(v);
}

double JsonValue::RequireDouble() const {
    if (!IsNumber()) {
        Fail("a number");
    }
    return AsDouble();
}

float JsonValue::RequireFloat() const {
    const double d = RequireDouble();
    // A number a float cannot hold would turn into an infinity and then into nonsense
    // positions and sizes; it is refused like a value of the wrong type. Up to half a step
    // past the largest float still rounds to it (the shortest text of that float,
    // 3.4028235e+38, is such a number).
    constexpr double kRoundsToLargest = 0x1.ffffffp127;
    // The bound lies halfway between the largest float and 2 to the power 128. A double exactly on
    // it would round to infinity, hence the strict comparison.
    if (!(std::fabs(d) < kRoundsToLargest)) {
        Fail("a number within the range of a 32-bit float");
    }
    return static_cast<float>(d);
}

bool JsonValue::RequireBool() const {
    if (!IsBool()) {
        Fail("true or false");
    }
    return AsBool();
}

// Returns this same value for chaining, so a reference kept from a call on a temporary would
// dangle.
const JsonValue &JsonValue::RequireObject() const {
    if (!IsObject()) {
        Fail("an object");
    }
    return *this;
}

const JsonValue &JsonValue::RequireArray() const {
    if (!IsArray()) {
        Fail("an array");
    }
    return *this;
}

} // namespace Marrowbeat
