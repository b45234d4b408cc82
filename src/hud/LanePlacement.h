// Where the two receptor groups stand for each note-layout setting.
#pragma once

#include <optional>

namespace Marrowbeat {

class LanePlacement final {
public:
    struct Xs {
        std::optional<float> leftNote;  // the opponent's group; unset: keep its x
        std::optional<float> rightNote; // the user's group; unset: keep its x
    };
    static Xs For(int noteControlType, bool playAsEnemy);
};

} // namespace Marrowbeat
