/*
 * Parks the group that is not being played at x 20 or -20 and places the played one by setting; an
 * unset value leaves that group's x unchanged.
 */
#include "hud/LanePlacement.h"

namespace Marrowbeat {

LanePlacement::Xs LanePlacement::For(int noteControlType, bool playAsEnemy) {
    switch (noteControlType) {
    case 1:
        return playAsEnemy ? Xs{4.0f, 20.0f} : Xs{-20.0f, std::nullopt};
    case 2:
        return playAsEnemy ? Xs{-0.5f, 20.0f} : Xs{-20.0f, -0.5f};
    case 3:
        return playAsEnemy ? Xs{-5.0f, 20.0f} : Xs{-20.0f, -5.0f};
    default:
        return Xs{};
    }
}

} // namespace Marrowbeat
