// The record of one play: every judged note of the user's singer with its time, error and
// rating, and every miss. The results screen plots it and reads its figures from it.
#pragma once

#include "gameplay/Rating.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowbeat {

struct PlayEvent {
    enum class Kind {
        Hit,
        // A note of the user that went by unhit.
        LostNote,
        // A press that found nothing to hit (it costs a miss when ghost tapping is off).
        StrayPress,
    };
    Kind kind = Kind::Hit;
    // Stopwatch of the song when the event was judged, in ms.
    float songTimeMs = 0.0f;
    // Hits: how late the press was, in ms, as the rating saw it (offsets included);
    // negative when early. Misses: 0.
    float errorMs = 0.0f;
    // Hits: the rating; misses count as Shit.
    Rating rating = Rating::Shit;
    int lane = 0;
};

class PlayRecord final {
public:
    // The record of the play that runs now (or ran last); cleared when a song starts.
    static PlayRecord &current();

    void Clear();
    void AddHit(float songTimeMs, float errorMs, Rating rating, int lane);
    void AddMiss(float songTimeMs, int lane, bool strayPress);

    const std::vector<PlayEvent> &events() const { return events_; }
    // Hits with this rating.
    int Count(Rating rating) const;
    // Lost notes and stray presses together.
    int misses() const;

    // The median error of the hits in ms (mean of the two middle ones for an even count);
    // nothing when there was no hit. Positive: the player hit late on the whole.
    static std::optional<float> MedianErrorMs(const PlayRecord &record);

private:
    std::vector<PlayEvent> events_;
    std::array<int, 4> ratingCounts_{};
    int misses_ = 0;
};

} // namespace Marrowbeat
