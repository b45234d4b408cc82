// The listener's volumes: one master gain over every sound the game plays, and one per group.
#pragma once

namespace Engine {

class AudioListener final {
public:
    // 0..1; read by the mixer at the end of every frame.
    static inline float volume = 1.0f;
    // 0..1 each, on top of the master volume: sources in the music group (songs, menu
    // music) and in the effects group (everything else).
    static inline float musicVolume = 1.0f;
    static inline float effectsVolume = 1.0f;
};

} // namespace Engine
