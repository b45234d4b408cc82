// The listener's master volume: one gain over every sound the game plays.
#pragma once

namespace Engine {

class AudioListener final {
public:
    // 0..1; read by the mixer at the end of every frame.
    static inline float volume = 1.0f;
};

} // namespace Engine
