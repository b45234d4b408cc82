// How the notes travel: the scroll speed ("scrollSpeed") and the direction ("downscroll").
// Only the place on screen changes; every time a note is due or judged stays the same.
#pragma once

#include <cstdint>

namespace Marrowbeat {

struct ScrollSettings {
    // Tenths of the fixed speed (10 … 40 for 1.0 … 4.0), or 0 for the chart's own.
    static constexpr int kChartSpeed = 0;
    static constexpr int kMinTenths = 10;
    static constexpr int kMaxTenths = 40;

    int speedTenths = kChartSpeed;
    // Receptors at the bottom, notes travelling down.
    bool downscroll = false;

    // The settings of the song being played: read from the store when a song is built.
    static ScrollSettings &current();
    static void LoadStored();
    void Store() const;

    // The speed factor k: notes move 0.45 × k / 100 units a millisecond. The chart's own
    // speed c gives k = c + 0.5; a fixed speed gives k = that speed.
    float Factor(std::int64_t chartSpeed) const;
    // The note's stored scroll speed, -k / 100.
    float StoredSpeed(std::int64_t chartSpeed) const { return -Factor(chartSpeed) / 100.0f; }

    // A height relative to the camera as it is drawn: mirrored in downscroll.
    float Place(float upscrollY) const { return downscroll ? -upscrollY : upscrollY; }

    // The next choice of the speed chooser: chart, 1.0, 1.1 … 4.0, chart.
    static int NextSpeed(int tenths, int direction);
    // "Chart" or "2.5".
    static const char *SpeedLabel(int tenths, char (&buffer)[16]);
};

} // namespace Marrowbeat
