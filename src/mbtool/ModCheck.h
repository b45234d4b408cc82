// mbtool mod-check: what the game would load from one mod folder, and every problem with it.
#pragma once

#include <iosfwd>
#include <string>

namespace Marrowbeat {

class ModCheck final {
public:
    ModCheck() = delete;

    // Prints one JSON object: the mod's title, whether the game would load it, its
    // characters (with the frame count of each animation), weeks, songs (the difficulties
    // they have, with the notes of each chart), stages, the problem that makes the game
    // skip it, and the problems of single songs. Returns 0 when the game would load the
    // mod, 1 when it would skip it.
    static int Run(const std::string &folder, std::ostream &out);
};

} // namespace Marrowbeat
