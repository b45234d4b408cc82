// The frame loop's handle on input: clearing the per-frame flags before new events arrive.
#pragma once

namespace Engine {

class InputState final {
public:
    InputState() = delete;
    // Ends the previous frame's went-down / went-up flags, wheel, text and lifted fingers.
    static void BeginFrame();
    // Applies the events queued since (platform, script, tests) in order.
    static void ApplyPending();
};

} // namespace Engine
