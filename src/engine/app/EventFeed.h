// The platform's events handed to the engine: Input, GamepadMap and Screen.
#pragma once

#include "engine/platform/Platform.h"

#include <cstdint>
#include <vector>

namespace Engine::detail {

struct FeedResult {
    bool quitRequested = false;
    bool focusLost = false;
    bool focusGained = false;
};

// In arrival order. Keys, pads, pointer, wheel, fingers and text are queued for this frame's
// input step; resizes reach Screen; losing the focus lets go of every key and pad button.
void FeedEvents(const std::vector<Platform::Event> &events, FeedResult &result);

// A platform stamp (PlatformClock nanoseconds) on the engine clock's time line, in
// nanoseconds. The manual clock does not follow real time: its events are stamped now.
int64_t ToClockNanoseconds(int64_t platformNs);

} // namespace Engine::detail
