// Reads a stored setting with its default, range and a log line when the default is used.
#pragma once

#include <string_view>

namespace Marrowbeat {

class SettingRead final {
public:
    SettingRead() = delete;

    // A missing key gives the default with an info line; a value of another type or outside
    // lo..hi gives the default with a warning.
    static int Int(std::string_view key, int defaultValue, int lo, int hi);
    static float Float(std::string_view key, float defaultValue, float lo, float hi);
    // An integer that means on (non-zero) or off.
    static bool Flag(std::string_view key, bool defaultValue);
};

} // namespace Marrowbeat
