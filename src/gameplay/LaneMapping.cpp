#include "gameplay/LaneMapping.h"

namespace Marrowbeat {

LaneMapping::Placement LaneMapping::Map(std::int64_t noteType, bool mustHitSection) {
    Placement p;
    bool userSide = mustHitSection;
    if (noteType > 3) {
        userSide = !userSide;
    }
    p.side = userSide ? 1 : 2;
    // The remainder keeps the sign of the type, so a negative type gives a negative lane.
    const std::int64_t lane = noteType % 4;
    p.lane = static_cast<int>(lane);
    p.valid = lane >= 0 && lane <= 3;
    return p;
}

} // namespace Marrowbeat
