/*
 * Limits health to 0 through 100 and tests it against strict thresholds, so exactly 30 or 70 shows
 * neither side losing; 120 clamps to 100.
 */
#include "hud/HealthRules.h"

namespace Marrowbeat {

int HealthRules::Clamp(int hp) {
    if (hp > kMax) {
        return kMax;
    }
    if (hp < kMin) {
        return kMin;
    }
    return hp;
}

bool HealthRules::PlayerLosing(int hp, bool normalIconAssigned) {
    return hp < 30 && normalIconAssigned;
}

bool HealthRules::OpponentLosing(int hp, bool normalIconAssigned) {
    return hp > 70 && normalIconAssigned;
}

bool HealthRules::Defeated(int clampedHp) {
    return clampedHp <= 0;
}

} // namespace Marrowbeat
