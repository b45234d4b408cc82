/*
 * Animates mod characters by writing one sprite after another into a SpriteRenderer. Play stops
 * the routine kept in lastRoutine, has Frames look the animation up in
 * GlobalDataRudiv::customCharacters, and hands a copy of the frames to CharacterRoutine, which
 * steps through them. PlayFrame and GetNumberOfFrames are static, read the same list and leave a
 * running playback alone.
 */
#include "characters/AnimationSystem.h"

#include "core/GlobalDataRudiv.h"
#include "core/ZibCharacter.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"

namespace Marrowbeat {

AnimationSystem *AnimationSystem::instance = nullptr;

void AnimationSystem::Awake() {
    instance = this;
}

void AnimationSystem::OnDestroy() {
    // If a newer player has already taken the pointer in its Awake, the old one must not clear it.
    if (instance == this) {
        instance = nullptr;
    }
}

// The result points into the shared list, so use it at once and do not keep it.
const ZibCharacter *AnimationSystem::CharacterAt(int character) {
    const auto &list = GlobalDataRudiv::customCharacters;
    if (character < 0 || static_cast<std::size_t>(character) >= list.size()) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(character)];
}

const std::vector<std::shared_ptr<Engine::Sprite>> *
AnimationSystem::Frames(const std::string &animName, int character) {
    const ZibCharacter *c = CharacterAt(character);
    const std::vector<std::shared_ptr<Engine::Sprite>> *frames = nullptr;
    if (c != nullptr) {
        auto it = c->animations.find(animName);
        // An empty list counts as missing. CharacterRoutine relies on this: looping over no frames
        // would spin without ever reaching its wait.
        if (it != c->animations.end() && !it->second.empty()) {
            frames = &it->second;
        }
    }
    if (frames == nullptr) {
        const std::string key = std::to_string(character) + "/" + animName;
        // The key looks like "2/Idle"; insert reports true only the first time, which limits the
        // warning to once.
        if (reported_.insert(key).second) {
            Engine::Log::Warning(c == nullptr ? "No custom character " + std::to_string(character) +
                                                    " to play \"" + animName + "\""
                                              : "Character " + c->characterName +
                                                    " has no frames for \"" + animName + "\"");
        }
    }
    return frames;
}

void AnimationSystem::Play(Engine::SpriteRenderer *renderer, const std::string &animName,
                           int character, bool shouldLoop) {
    // Stopped before the lookup, so asking for an unknown animation still ends the old playback.
    StopRoutine(lastRoutine);
    lastRoutine = {};
    const auto *frames = Frames(animName, character);
    if (frames == nullptr || renderer == nullptr) {
        return;
    }
    lastRoutine = StartRoutine(
        CharacterRoutine(Engine::Handle<Engine::SpriteRenderer>(renderer), *frames, shouldLoop));
}

Engine::Routine
AnimationSystem::CharacterRoutine(Engine::Handle<Engine::SpriteRenderer> renderer,
                                  std::vector<std::shared_ptr<Engine::Sprite>> frames,
                                  bool shouldLoop) {
    do {
        for (const auto &frame : frames) {
            // Tested before each frame because the renderer may be destroyed during the wait.
            if (!renderer) {
                co_return;
            }
            renderer->sprite = frame;
            // The last frame is held as long as the others, so a loop of 4 frames takes 0.1 s.
            // Without looping the last sprite stays on.
            co_await Engine::WaitForSeconds{kFrameSeconds};
        }
    } while (shouldLoop);
}

// Logs nothing when the frame is missing. A playback running on the same renderer will replace
// this sprite at its next step.
void AnimationSystem::PlayFrame(Engine::SpriteRenderer *renderer, const std::string &animName,
                                int character, int frame) {
    const ZibCharacter *c = CharacterAt(character);
    if (c == nullptr || renderer == nullptr) {
        return;
    }
    auto it = c->animations.find(animName);
    if (it == c->animations.end() || frame < 0 ||
        static_cast<std::size_t>(frame) >= it->second.size()) {
        return;
    }
    renderer->sprite = it->second[static_cast<std::size_t>(frame)];
}

int AnimationSystem::GetNumberOfFrames(const std::string &animName, int character) {
    const ZibCharacter *c = CharacterAt(character);
    if (c == nullptr) {
        return -1;
    }
    auto it = c->animations.find(animName);
    // The size is cast to int before the subtraction, so 12 frames give 11 and an empty list gives
    // -1 instead of wrapping round.
    return it == c->animations.end() ? -1 : static_cast<int>(it->second.size()) - 1;
}

} // namespace Marrowbeat
