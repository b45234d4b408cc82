// Timing rules of a song: the hit window, the rating bounds and when a note is due or lost.
#pragma once

#include "gameplay/Rating.h"

#include <cstdint>

namespace Marrowbeat {

// Every time here is in milliseconds of the gameplay stopwatch. The arithmetic is done in
// 32-bit floats and the rating bounds in 64-bit floats, so that edge cases (a press exactly
// 135 ms late, a difference of exactly 125 ms) fall the same way every time.
class Judgement final {
public:
    static constexpr float kHitWindowMs = 135.0f;

    // A press hits a note from 135 ms before its time to 135 ms after it, both ends
    // included, scaled by the time scale at the moment of the press. Placeholders never hit.
    static bool CanHit(float strumTime, std::int64_t elapsedMs, float timeScale, float visualOffset,
                       float inputOffset, bool dummyNote);

    // The rating of a hit by how far it was from the note's time; a value exactly on a
    // bound takes the better rating.
    static Rating Rate(float strumTime, std::int64_t elapsedMs, float visualOffset,
                       float inputOffset, float safeZoneOffset);

    // How late a hit is, in ms, as the rating sees it (offsets included); negative when early.
    static float ErrorMs(float strumTime, std::int64_t elapsedMs, float visualOffset,
                         float inputOffset);

    // The base of the rating bounds from the safe zone in frames of 1/60 s.
    static float SafeZoneOffset(float safeFrames);
    // How late a pending note of the user may be before it is lost (negative).
    static float MaxHitRoom(float timeScale);

    // A note of a side that plays itself is taken on the first frame past its time.
    static bool IsPastDue(float strumTime, std::int64_t elapsedMs, float visualOffset);
    // A held lane takes a hold piece once its time has come (the time itself included).
    static bool IsHoldDue(float strumTime, std::int64_t elapsedMs, float visualOffset);
    // A pending note of the user is lost once it is later than maxHitRoom allows.
    static bool IsLost(float strumTime, std::int64_t elapsedMs, float visualOffset,
                       float maxHitRoom);
};

} // namespace Marrowbeat
