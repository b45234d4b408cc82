// Compact JSON text writer (RapidJSON Writer): keys in the order they are written, UTF-8
// without byte-order mark, floats in their shortest exact form, decimals as given text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Marrowbeat {

class JsonWriter final {
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter &) = delete;
    JsonWriter &operator=(const JsonWriter &) = delete;

    JsonWriter &StartObject();
    JsonWriter &EndObject();
    JsonWriter &StartArray();
    JsonWriter &EndArray();
    JsonWriter &Key(std::string_view key);
    JsonWriter &String(std::string_view value);
    JsonWriter &Bool(bool value);
    JsonWriter &Null();
    JsonWriter &Int(int32_t value);
    JsonWriter &Int64(int64_t value);
    // The shortest text that reads back to the same 32-bit float (0.1f is written "0.1").
    JsonWriter &Float(float value);
    JsonWriter &Double(double value);
    // A number whose text the caller already has (an exact decimal); written as is.
    JsonWriter &RawNumber(std::string_view text);
    // Any JSON value as text (carried-through values); written as is.
    JsonWriter &RawValue(std::string_view json);

    // The text written so far.
    std::string str() const;
    // True once one complete top-level value has been written.
    bool IsComplete() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Marrowbeat
