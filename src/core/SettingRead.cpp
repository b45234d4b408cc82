/*
 * Reads one stored setting and falls back to the caller's default when it is unusable. Each reader
 * tests that the key exists, then the stored type, then for numbers the range, and the first
 * failed test goes to Fallback, which logs the reason and returns the default. The default itself
 * is not range-checked, and nothing is written back to the store.
 */
#include "core/SettingRead.h"

#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

#include <cmath>
#include <string>

namespace Marrowbeat {

namespace {
template <typename T> T Fallback(std::string_view key, T defaultValue, const char *why) {
    const std::string line =
        "setting \"" + std::string(key) + "\" " + why + "; using " + std::to_string(defaultValue);
    // The log level hangs on this exact text, so the callers' wording must match it.
    if (std::string_view(why) == "is not stored") {
        Engine::Log::Info(line);
    } else {
        Engine::Log::Warning(line);
    }
    return defaultValue;
}
} // namespace

int SettingRead::Int(std::string_view key, int defaultValue, int lo, int hi) {
    using Engine::SettingsStore;
    if (!SettingsStore::HasKey(key)) {
        return Fallback(key, defaultValue, "is not stored");
    }
    if (!SettingsStore::HasInt(key)) {
        return Fallback(key, defaultValue, "is not an integer");
    }
    const int v = SettingsStore::GetInt(key);
    if (v < lo || v > hi) {
        return Fallback(key, defaultValue, "is out of range");
    }
    return v;
}

float SettingRead::Float(std::string_view key, float defaultValue, float lo, float hi) {
    using Engine::SettingsStore;
    if (!SettingsStore::HasKey(key)) {
        return Fallback(key, defaultValue, "is not stored");
    }
    // An integer is read as the number it is (a hand-edited "1" for a volume).
    float v = 0.0f;
    if (SettingsStore::HasFloat(key)) {
        v = SettingsStore::GetFloat(key);
    } else if (SettingsStore::HasInt(key)) {
        v = static_cast<float>(SettingsStore::GetInt(key));
    } else {
        return Fallback(key, defaultValue, "is not a number");
    }
    // NaN compares false with both bounds, so without the isfinite test it would be returned as a
    // valid value.
    if (!std::isfinite(v) || v < lo || v > hi) {
        return Fallback(key, defaultValue, "is out of range");
    }
    return v;
}

bool SettingRead::Flag(std::string_view key, bool defaultValue) {
    using Engine::SettingsStore;
    if (!SettingsStore::HasKey(key)) {
        // Passing 1 or 0 makes Fallback work on an int, so the log line shows a number.
        return Fallback(key, defaultValue ? 1 : 0, "is not stored") != 0;
    }
    if (!SettingsStore::HasInt(key)) {
        return Fallback(key, defaultValue ? 1 : 0, "is not an integer") != 0;
    }
    return SettingsStore::GetInt(key) != 0;
}

} // namespace Marrowbeat
