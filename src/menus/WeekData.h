// One week of the story list: its song folder, title and tracks.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Marrowbeat {

// Sits on the week's list entry; only data.
class WeekData final : public Engine::Component {
public:
    std::string songsPath;
    std::string weekName;
    std::vector<std::string> tracks;
    int32_t weekScore = 0;
    // A mod week: its id ("<mod folder>/<week folder>") and its mod's title; both empty
    // for a built-in week.
    std::string modWeek;
    std::string modTitle;
};

} // namespace Marrowbeat
