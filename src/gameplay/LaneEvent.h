// One lane going down or up, from whatever plays the lanes: the keys, the on-screen lane
// buttons, or a replay. All of them are judged by the same code (Player).
#pragma once

#include "gameplay/PressTime.h"

#include <cstdint>

namespace Marrowbeat {

struct LaneEvent {
    // The primary keys, the secondary keys (judged as a bank of their own) and the lane
    // buttons under a finger or the mouse.
    enum class Source : std::uint8_t { Keys = 0, SecondKeys = 1, Touch = 2 };

    Source source = Source::Keys;
    int lane = 0; // 0 Left, 1 Down, 2 Up, 3 Right
    bool down = false;
    // Its own moment: the note clock and the engine clock when the event was made.
    PressTime at;
    // Made while the song was paused: it changes what is held and judges nothing (a replay
    // being watched hands these over at the first frame after the pause).
    bool whilePaused = false;

    // Source and lane as one number: 0-3 the keys, 4-7 the secondary keys, 8-11 the lane
    // buttons (the lane numbers a replay file keeps).
    int channel() const { return static_cast<int>(source) * 4 + (lane & 3); }
    static LaneEvent OfChannel(int channel, bool down, PressTime at) {
        return LaneEvent{static_cast<Source>((channel >> 2) % 3), channel & 3, down, at, false};
    }
};

} // namespace Marrowbeat
