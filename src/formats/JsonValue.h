// Read-only view of one value of a parsed JSON document, with lenient getters for optional
// keys and strict ones whose errors name the file and the key path.
#pragma once

#include <cstdint>
#include <memory>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Marrowbeat {

// The file a document was read from: its name, and its text for the places in messages.
struct JsonSource {
    std::string name;
    std::string text;
};

class JsonValue final {
public:
    JsonValue() = default;
    JsonValue(simdjson::dom::element element, std::shared_ptr<const JsonSource> source,
              std::string path);

    // A value that is absent (a missing key, an index past the end) reads as missing;
    // a JSON null is present but null.
    bool IsMissing() const { return !present_; }
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;

    // Object member by key (missing when this is not an object or has no such key).
    JsonValue operator[](std::string_view key) const;
    bool Has(std::string_view key) const { return !(*this)[key].IsMissing(); }
    // Array element by index (missing when out of range or not an array).
    JsonValue operator[](std::size_t index) const;
    // Number of elements of an array or members of an object; 0 for anything else.
    std::size_t Size() const;
    std::vector<JsonValue> Items() const;
    std::vector<std::pair<std::string, JsonValue>> Members() const;

    // Lenient: the fallback when missing, null or of another type.
    std::string AsString(std::string fallback = {}) const;
    int64_t AsInt64(int64_t fallback = 0) const;
    int32_t AsInt(int32_t fallback = 0) const;
    double AsDouble(double fallback = 0.0) const;
    float AsFloat(float fallback = 0.0f) const;
    bool AsBool(bool fallback = false) const;

    // Strict: throw FormatError "file:3:14: at /path: expected a string" and so on (the line
    // and column of the value, or of as much of the path as is there).
    std::string RequireString() const;
    int64_t RequireInt64() const;
    int32_t RequireInt() const;
    double RequireDouble() const;
    float RequireFloat() const;
    bool RequireBool() const;
    const JsonValue &RequireObject() const;
    const JsonValue &RequireArray() const;

    // The key path of this value from the root, e.g. "/stages/2/name".
    const std::string &path() const { return path_; }
    const std::string &source() const;
    simdjson::dom::element element() const { return element_; }

    [[noreturn]] void Fail(const std::string &expected) const;

private:
    // A missing value still knows its file and path, for the messages of strict getters.
    static JsonValue Missing(std::shared_ptr<const JsonSource> source, std::string path);
    simdjson::dom::element element_;
    std::shared_ptr<const JsonSource> source_;
    std::string path_;
    bool present_ = false;
};

} // namespace Marrowbeat
