/*
 * Builds JSON text in memory by passing each call to a RapidJSON writer held behind impl_. Calls
 * return the writer itself so they can be chained, and they must follow JSON's own order: a key
 * before each object member's value, and an End for each Start. Floating-point values are
 * formatted here and handed over as raw text, with null standing in for non-finite ones. The text
 * can be copied out at any point, but it is a full document once IsComplete is true.
 */
#include "formats/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Marrowbeat {

struct JsonWriter::Impl {
    // Declared before writer, which binds to it during construction; members are initialised in
    // declaration order.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
};

JsonWriter::JsonWriter() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
JsonWriter::~JsonWriter() = default;

JsonWriter &JsonWriter::StartObject() {
    impl_->writer.StartObject();
    return *this;
}
JsonWriter &JsonWriter::EndObject() {
    impl_->writer.EndObject();
    return *this;
}
JsonWriter &JsonWriter::StartArray() {
    impl_->writer.StartArray();
    return *this;
}
JsonWriter &JsonWriter::EndArray() {
    impl_->writer.EndArray();
    return *this;
}
JsonWriter &JsonWriter::Key(std::string_view key) {
    impl_->writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true);
    return *this;
}
JsonWriter &JsonWriter::String(std::string_view value) {
    impl_->writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()), true);
    return *this;
}
JsonWriter &JsonWriter::Bool(bool value) {
    impl_->writer.Bool(value);
    return *this;
}
JsonWriter &JsonWriter::Null() {
    impl_->writer.Null();
    return *this;
}
JsonWriter &JsonWriter::Int(int32_t value) {
    impl_->writer.Int(value);
    return *this;
}
JsonWriter &JsonWriter::Int64(int64_t value) {
    impl_->writer.Int64(value);
    return *this;
}

JsonWriter &JsonWriter::Float(float value) {
    if (!std::isfinite(value)) {
        // JSON has no infinities or NaN; null is what readers can take.
        return Null();
    }
    if (value == 0.0f) {
        value = 0.0f; // -0 reads back as the integer 0: write it that way at once
    }
    char text[32];
    // The float overload matters: 0.1f widened to double would be written 0.10000000149011612. The
    // shortest form fits well within 32 characters.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return RawNumber(std::string_view(text, static_cast<std::size_t>(end - text)));
}

JsonWriter &JsonWriter::Double(double value) {
    if (!std::isfinite(value)) {
        return Null();
    }
    char text[40];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return RawNumber(std::string_view(text, static_cast<std::size_t>(end - text)));
}

JsonWriter &JsonWriter::RawNumber(std::string_view text) {
    // RapidJSON adds the comma or colon but does not check the text, so the caller must pass a
    // valid number.
    impl_->writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
    return *this;
}

JsonWriter &JsonWriter::RawValue(std::string_view json) {
    // The type tag does not restrict the text, which may be any one complete JSON value.
    impl_->writer.RawValue(json.data(), json.size(), rapidjson::kObjectType);
    return *this;
}

std::string JsonWriter::str() const {
    return std::string(impl_->buffer.GetString(), impl_->buffer.GetSize());
}

bool JsonWriter::IsComplete() const {
    return impl_->writer.IsComplete();
}

} // namespace Marrowbeat
