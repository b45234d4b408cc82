/*
 * Each judged event is appended to one list in the order it is reported, while a count per rating
 * and a miss total are updated in the same call, so reading a count needs no scan. The median is
 * worked out from the list on demand.
 */
#include "gameplay/PlayRecord.h"

#include "gameplay/Median.h"

#include <algorithm>

namespace Marrowbeat {

namespace {
// Ratings start at 1 and slots at 0, so Good (2) uses slot 1; a value outside 1 to 4 is clamped to
// the nearest slot.
std::size_t RatingIndex(Rating rating) {
    const int r = static_cast<int>(rating);
    return static_cast<std::size_t>(std::clamp(r, 1, 4) - 1);
}
} // namespace

PlayRecord &PlayRecord::current() {
    static PlayRecord record;
    return record;
}

void PlayRecord::Clear() {
    events_.clear();
    ratingCounts_ = {};
    misses_ = 0;
}

void PlayRecord::AddHit(float songTimeMs, float errorMs, Rating rating, int lane) {
    events_.push_back({PlayEvent::Kind::Hit, songTimeMs, errorMs, rating, lane});
    ratingCounts_[RatingIndex(rating)] += 1;
}

void PlayRecord::AddMiss(float songTimeMs, int lane, bool strayPress) {
    events_.push_back({strayPress ? PlayEvent::Kind::StrayPress : PlayEvent::Kind::LostNote,
                       songTimeMs, 0.0f, Rating::Shit, lane});
    // The event carries the rating Shit, but ratingCounts_ is left alone, so Count(Rating::Shit)
    // covers hits only.
    misses_ += 1;
}

int PlayRecord::Count(Rating rating) const {
    return ratingCounts_[RatingIndex(rating)];
}

int PlayRecord::misses() const {
    return misses_;
}

std::optional<float> PlayRecord::MedianErrorMs(const PlayRecord &record) {
    std::vector<float> errors;
    for (const PlayEvent &e : record.events_) {
        if (e.kind == PlayEvent::Kind::Hit) {
            errors.push_back(e.errorMs);
        }
    }
    return Median(std::move(errors));
}

} // namespace Marrowbeat
