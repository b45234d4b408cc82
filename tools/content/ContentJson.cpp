/*
 * Turns doubles into JSON number text by trial formatting, and writes points and string lists
 * through the caller's writer, which it hands back so that calls can be chained.
 */
#include "ContentJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Marrowbeat::Content {

std::string NumberText(double value) {
    if (!std::isfinite(value))
        return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        std::string s = buf;
        return s == "-0" ? "0" : s;
    }
    char buf[64];
    // Adds one decimal per round until the text parses back to the same double: 0.125 fails at one
    // and two decimals and stops at three.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*f", precision, value);
        if (std::strtod(buf, nullptr) == value)
            break;
    }
    return buf;
}

JsonWriter &Vec2(JsonWriter &j, double x, double y) {
    j.StartObject();
    j.Key("x").RawNumber(NumberText(x));
    j.Key("y").RawNumber(NumberText(y));
    return j.EndObject();
}

JsonWriter &StringArray(JsonWriter &j, const std::vector<std::string> &values) {
    j.StartArray();
    for (const auto &v : values)
        j.String(v);
    return j.EndArray();
}

} // namespace Marrowbeat::Content
