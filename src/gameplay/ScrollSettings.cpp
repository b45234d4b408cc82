/*
 * Holds one shared set of scroll choices, fills it from the settings store and turns it into the
 * speed factor the notes use. The speed is kept as whole tenths, with 0 reserved for the chart's
 * own speed, so each method tests for 0 before treating the value as a number.
 */
#include "gameplay/ScrollSettings.h"

#include "core/SettingRead.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

#include <cstdio>

namespace Marrowbeat {

ScrollSettings &ScrollSettings::current() {
    static ScrollSettings settings;
    return settings;
}

void ScrollSettings::LoadStored() {
    ScrollSettings &s = current();
    s.speedTenths = SettingRead::Int("scrollSpeed", kChartSpeed, kChartSpeed, kMaxTenths);
    // The bounds 0 and 40 leave a gap: 1 to 9 lie between the chart value and the slowest fixed
    // speed, so they fall back to 0.
    if (s.speedTenths != kChartSpeed && s.speedTenths < kMinTenths) {
        Engine::Log::Warning("setting \"scrollSpeed\" is out of range; using the chart's speed");
        s.speedTenths = kChartSpeed;
    }
    s.downscroll = SettingRead::Flag("downscroll", false);
}

void ScrollSettings::Store() const {
    Engine::SettingsStore::SetInt("scrollSpeed", speedTenths);
    Engine::SettingsStore::SetInt("downscroll", downscroll ? 1 : 0);
}

float ScrollSettings::Factor(std::int64_t chartSpeed) const {
    // A chart speed of 2 gives 2.5, the same factor as a fixed setting of 25 tenths.
    if (speedTenths == kChartSpeed) {
        return static_cast<float>(chartSpeed) + 0.5f;
    }
    return static_cast<float>(speedTenths) / 10.0f;
}

int ScrollSettings::NextSpeed(int tenths, int direction) {
    if (direction > 0) {
        if (tenths == kChartSpeed) {
            return kMinTenths;
        }
        return tenths >= kMaxTenths ? kChartSpeed : tenths + 1;
    }
    // A direction of zero or less steps down: from 0 to 40, from 25 to 24, from 10 back to 0.
    if (tenths == kChartSpeed) {
        return kMaxTenths;
    }
    return tenths <= kMinTenths ? kChartSpeed : tenths - 1;
}

const char *ScrollSettings::SpeedLabel(int tenths, char (&buffer)[16]) {
    if (tenths == kChartSpeed) {
        std::snprintf(buffer, sizeof buffer, "Chart");
    } else {
        std::snprintf(buffer, sizeof buffer, "%d.%d", tenths / 10, tenths % 10);
    }
    return buffer;
}

} // namespace Marrowbeat
