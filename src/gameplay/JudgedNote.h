// A note as judging sees it: when it is due, whose it is, which lane, whether it is a hold
// piece, and what the lanes holding it know it by.
#pragma once

namespace Marrowbeat {

struct JudgedNote {
    float strumTime = 0.0f;
    int lane = 0; // 0 Left, 1 Down, 2 Up, 3 Right
    // A note of the player's singer (side 1); the opponent's otherwise (side 2).
    bool mustHit = false;
    // A piece of a hold's trail: taken while its lane is held, never rated.
    bool susNote = false;
    // Nothing is pending in the lane: a press there finds nothing to hit.
    bool placeholder = false;
    // What the lanes know the note by (the gameplay driver: its scene object); judging never
    // looks at it.
    void *tag = nullptr;

    int side() const { return mustHit ? 1 : 2; }
};

} // namespace Marrowbeat
