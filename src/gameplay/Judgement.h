// Timing rules of a song: the hit window, the rating bounds and when a note is due or lost.
#pragma once

#include "gameplay/Rating.h"

#include <cstdint>

namespace Marrowbeat {

// Every time here is in milliseconds of the note clock. The arithmetic is done in 32-bit
// floats and the rating bounds in 64-bit floats, so that edge cases (a press exactly 135 ms
// late, a difference of exactly 125 ms) fall the same way every time.
//
// Two offsets exist and each has its own place: the audio offset (the player's "Audio
// offset" setting, `Player::inputOffset`) moves everything that judges the user's presses
// and holds; the visual offset (`Player::visualOffset`) moves where notes are drawn and
// when the notes of a side that plays itself are taken, which happens where they are seen.
class Judgement final {
public:
    static constexpr float kHitWindowMs = 135.0f;

    // A press hits a note from 135 ms before its time to 135 ms after it, both ends
    // included, scaled by the time scale at the moment of the press. Placeholders never hit.
    // The difference is strumTime - elapsed + audioOffset: positive early, negative late.
    static bool CanHit(float strumTime, std::int64_t elapsedMs, float timeScale, float audioOffset,
                       bool dummyNote);

    // The rating of a hit by how far it was from the note's time; a value exactly on a
    // bound takes the better rating.
    static Rating Rate(float strumTime, std::int64_t elapsedMs, float audioOffset,
                       float safeZoneOffset);
    // The signed difference the window and the rating look at (early positive).
    static float Difference(float strumTime, std::int64_t elapsedMs, float audioOffset) {
        return strumTime - static_cast<float>(elapsedMs) + audioOffset;
    }

    // How late a hit is, in ms, as the rating sees it (audio offset included); negative
    // when early.
    static float ErrorMs(float strumTime, std::int64_t elapsedMs, float audioOffset);

    // The base of the rating bounds from the safe zone in frames of 1/60 s.
    static float SafeZoneOffset(float safeFrames);
    // How late a pending note of the user may be before it is lost (negative).
    static float MaxHitRoom(float timeScale);

    // A note of a side that plays itself is taken on the first frame past its time.
    static bool IsPastDue(float strumTime, std::int64_t elapsedMs, float visualOffset) {
        return strumTime + visualOffset < static_cast<float>(elapsedMs);
    }
    // A held lane takes a hold piece once its time has come (the time itself included).
    static bool IsHoldDue(float strumTime, std::int64_t elapsedMs, float audioOffset) {
        return Difference(strumTime, elapsedMs, audioOffset) <= 0.0f;
    }
    // A pending note of the user is lost once it is later than maxHitRoom allows.
    static bool IsLost(float strumTime, std::int64_t elapsedMs, float audioOffset,
                       float maxHitRoom) {
        return Difference(strumTime, elapsedMs, audioOffset) < maxHitRoom;
    }
};

} // namespace Marrowbeat
