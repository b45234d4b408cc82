/*
 * Appends JSON straight to one string, with commas placed by Separator. first_ holds one flag per
 * open object or array, true until its first element is written, and afterKey_ marks that the next
 * value belongs to a key. The caller must pair Begin and End calls and give a key before each
 * value inside an object.
 */
#include "JsonText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Marrowbeat::Content {

// Runs before the text of a key or value. In {"a":1,"b":2} key a clears the flag, 1 follows its
// key and gets no comma, and key b finds the flag clear and adds one. At top level the stack is
// empty and nothing is written.
void JsonText::Separator() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back())
            text_ += ',';
        first_.back() = false;
    }
}

JsonText &JsonText::BeginObject() {
    Separator();
    text_ += '{';
    first_.push_back(true);
    return *this;
}

JsonText &JsonText::EndObject() {
    text_ += '}';
    first_.pop_back();
    return *this;
}

JsonText &JsonText::BeginArray() {
    Separator();
    text_ += '[';
    first_.push_back(true);
    return *this;
}

JsonText &JsonText::EndArray() {
    text_ += ']';
    first_.pop_back();
    return *this;
}

JsonText &JsonText::Key(const std::string &key) {
    Separator();
    text_ += Escape(key);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

JsonText &JsonText::String(const std::string &value) {
    Separator();
    text_ += Escape(value);
    return *this;
}

JsonText &JsonText::Int(long long value) {
    Separator();
    text_ += std::to_string(value);
    return *this;
}

JsonText &JsonText::Number(double value) {
    Separator();
    text_ += FormatNumber(value);
    return *this;
}

JsonText &JsonText::Raw(const std::string &text) {
    Separator();
    text_ += text;
    return *this;
}

JsonText &JsonText::Bool(bool value) {
    Separator();
    text_ += value ? "true" : "false";
    return *this;
}

JsonText &JsonText::Null() {
    Separator();
    text_ += "null";
    return *this;
}

JsonText &JsonText::StringArray(const std::vector<std::string> &values) {
    BeginArray();
    for (const auto &v : values)
        String(v);
    return EndArray();
}

JsonText &JsonText::Vec2(double x, double y) {
    BeginObject();
    Key("x").Number(x);
    Key("y").Number(y);
    return EndObject();
}

std::string JsonText::Escape(const std::string &value) {
    std::string out = "\"";
    for (unsigned char c : value) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonText::FormatNumber(double value) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value))
        return "0";
    // Whole values lose the decimal point, so 3.0 gives 3. Negative zero prints as -0 and is
    // turned into 0.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        std::string s = buf;
        return s == "-0" ? "0" : s;
    }
    char buf[64];
    // Adds decimals until the text reads back as the same double: 0.5 stops after one, 0.125 after
    // three.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*f", precision, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    return buf;
}

} // namespace Marrowbeat::Content
