// The moment of a press (or release) as judgement sees it.
#pragma once

#include <cstdint>

namespace Marrowbeat {

// A key or pad press is judged at the moment it was made, not at the frame that reads it:
// noteMs is the note clock at that moment, engineNs the moment itself on the engine clock
// (the time line of input scripts), as its input event was stamped.
struct PressTime {
    std::int64_t noteMs = 0;
    std::int64_t engineNs = 0;
};

} // namespace Marrowbeat
