// Frame-by-frame player of mod characters' animations: one playback at a time, 40 frames/s.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class ZibCharacter;

class AnimationSystem final : public Engine::Component {
public:
    // Each frame shows this long in game seconds (40 frames a second, whatever the tempo).
    static constexpr double kFrameSeconds = 0.025;

    // The scene's player, set in Awake.
    static AnimationSystem *instance;
    Engine::RoutineHandle lastRoutine{};

    // Stops the running playback (on whatever renderer) and starts animName of
    // customCharacters[character]. A name the character lacks plays nothing and is
    // logged once per character and name.
    void Play(Engine::SpriteRenderer *renderer, const std::string &animName, int character,
              bool shouldLoop);
    // Shows one frame at once; out-of-range frames show nothing.
    static void PlayFrame(Engine::SpriteRenderer *renderer, const std::string &animName,
                          int character, int frame);
    // Index of the animation's last frame (frame count - 1); -1 when it has no frames.
    static int GetNumberOfFrames(const std::string &animName, int character);

    void Awake() override;
    void OnDestroy() override;

private:
    // The frames of an animation, or null (after logging once) when there are none.
    const std::vector<std::shared_ptr<Engine::Sprite>> *Frames(const std::string &animName,
                                                               int character);
    static const ZibCharacter *CharacterAt(int character);
    Engine::Routine CharacterRoutine(Engine::Handle<Engine::SpriteRenderer> renderer,
                                     std::vector<std::shared_ptr<Engine::Sprite>> frames,
                                     bool shouldLoop);
    std::set<std::string> reported_;
};

} // namespace Marrowbeat
