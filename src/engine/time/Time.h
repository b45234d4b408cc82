// Frame timing read by game code: deltas, time scale, frame count, elapsed game time.
#pragma once

#include <cstdint>

namespace Engine {

// Values are set by the frame loop at the start of every frame and stay fixed during it.
class Time final {
public:
    Time() = delete;

    // Game seconds of this frame: unscaledDeltaTime * timeScale.
    static inline float deltaTime = 0.0f;
    // Clock seconds of this frame, independent of the time scale.
    static inline float unscaledDeltaTime = 0.0f;
    // 1 is normal speed; 0 freezes game time (and game-time routine waits).
    static inline float timeScale = 1.0f;
    // Frames started so far; the first frame is 1.
    static inline int frameCount = 0;
    // Game seconds since start (sum of the scaled deltas).
    static inline double time = 0.0;
    // Clock seconds since start.
    static inline double unscaledTime = 0.0;
    // Upper bound on one frame's unscaled delta, so a stall does not jump the game.
    static inline float maximumDeltaTime = 0.25f;
};

} // namespace Engine
