/*
 * Plays one named run of sprites at a time on the object's renderer. Play turns an index into a
 * run name and starts PlayAnimation as a routine, whose handle is kept in lastRoutine so that the
 * next Play can stop it.
 */
#include "stages/SheetAnimation.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace Marrowbeat {

void SheetAnimation::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
}

void SheetAnimation::Play(int anim) {
    // Stopped before the range check, so an index outside anims also ends the current run; two
    // live routines would fight over the same renderer.
    StopRoutine(lastRoutine);
    lastRoutine = {};
    if (anim < 0 || static_cast<std::size_t>(anim) >= anims.size()) {
        return;
    }
    lastRoutine = StartRoutine(PlayAnimation(anims[static_cast<std::size_t>(anim)], false));
}

// The name is taken by value because the routine outlives the call that started it.
Engine::Routine SheetAnimation::PlayAnimation(std::string animName, bool _shouldLoop) {
    auto it = sprites.find(animName);
    // An empty run must leave here: with _shouldLoop set, the loop below would spin without
    // reaching a wait.
    if (it == sprites.end() || it->second.empty()) {
        co_return;
    }
    // A copy: the map may be rebuilt while the routine waits.
    const std::vector<std::shared_ptr<Engine::Sprite>> run = it->second;
    do {
        for (const auto &frame : run) {
            if (spriteRenderer != nullptr) {
                spriteRenderer->sprite = frame;
            }
            // The wait also follows the last frame, so a run of 8 frames lasts 8 * 0.025 = 0.2
            // seconds; that last frame then stays on the renderer.
            co_await Engine::WaitForSeconds{kFrameSeconds};
        }
    } while (_shouldLoop);
}

} // namespace Marrowbeat
