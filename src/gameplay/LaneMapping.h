// Which side and lane a chart note belongs to.
#pragma once

#include <cstdint>

namespace Marrowbeat {

// Side 1 is the user's singer (the section's mustHit side for types 0-3), side 2 the
// opponent; types above 3 belong to the other side. Lanes: 0 Left, 1 Down, 2 Up, 3 Right.
class LaneMapping final {
public:
    struct Placement {
        int side = 0;
        int lane = 0;
        bool valid = false; // false for a negative type: the chart is broken
    };

    static Placement Map(std::int64_t noteType, bool mustHitSection);
};

} // namespace Marrowbeat
