// The remaining-time text of the song-time bar ("m:s", no leading zeros).
#pragma once

#include <cstdint>
#include <string>

namespace Marrowbeat {

class SongTimeText final {
public:
    // Remaining whole milliseconds: both times are rounded to whole milliseconds first.
    static std::int64_t RemainingMs(double clipLengthSeconds, double songPositionSeconds);
    // Minutes part and seconds part of the remaining time: 59.6 s shows "0:59", 600 s "10:0".
    static std::string Text(std::int64_t remainingMs);
};

} // namespace Marrowbeat
