// A tempo change of a chart: from the section with this index on, the song plays at newBpm.
#pragma once

#include <cstdint>

namespace Marrowbeat {

struct BpmChangeEvent final {
    BpmChangeEvent() = default;
    BpmChangeEvent(std::int64_t bpm, int id) : sectionID(id), newBpm(static_cast<float>(bpm)) {}

    int sectionID = 0;
    float newBpm = 150.0f;
};

} // namespace Marrowbeat
