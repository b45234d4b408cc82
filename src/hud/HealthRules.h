// Health limits of the health bar and which icons show at a given health.
#pragma once

namespace Marrowbeat {

class HealthRules final {
public:
    static constexpr int kMin = 0;
    static constexpr int kMax = 100;
    static constexpr int kStart = 50;

    static int Clamp(int hp);
    // The user's singer looks beaten below 30 (only when a normal icon is assigned).
    static bool PlayerLosing(int hp, bool normalIconAssigned);
    // The opponent looks beaten above 70 (only when a normal icon is assigned).
    static bool OpponentLosing(int hp, bool normalIconAssigned);
    static bool Defeated(int clampedHp);
};

} // namespace Marrowbeat
