#include "hud/SongTimeText.h"

#include <cmath>

namespace Marrowbeat {

std::int64_t SongTimeText::RemainingMs(double clipLengthSeconds, double songPositionSeconds) {
    const auto len = static_cast<std::int64_t>(std::llround(clipLengthSeconds * 1000.0));
    const auto pos = static_cast<std::int64_t>(std::llround(songPositionSeconds * 1000.0));
    return len - pos;
}

std::string SongTimeText::Text(std::int64_t remainingMs) {
    // The clock may run a frame past the clip's end; a negative time would read "0:-1".
    if (remainingMs < 0) {
        remainingMs = 0;
    }
    const std::int64_t totalSeconds = remainingMs / 1000;
    const std::int64_t minutes = (totalSeconds / 60) % 60;
    const std::int64_t seconds = totalSeconds % 60;
    // Seconds always take two digits: 1 min 3 s reads "1:03".
    return std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
}

} // namespace Marrowbeat
