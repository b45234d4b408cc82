/*
 * Compares the song title with kSong once and keeps one set of characters; those not wanted are
 * destroyed, except Gf, which is only deactivated.
 */
#include "stages/Week7Bg.h"

#include "characters/BfAnimations.h"
#include "engine/scene/GameObject.h"
#include "stages/SongTitle.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

void Week7Bg::Start() {
    if (CurrentSongTitle() != kSong) {
        if (GfRulo) {
            Engine::Destroy(*GfRulo);
        }
        if (bfRulo) {
            Engine::Destroy(*bfRulo);
        }
        return;
    }
    if (Gf) {
        Gf->SetActive(false);
    }
    if (bf) {
        Engine::Destroy(*bf);
    }
    if (GfRulo) {
        GfRulo->SetActive(true);
    }
    if (bfRulo) {
        bfRulo->SetActive(true);
    }
    // Without stage settings in the scene, bgRulo is simply not handed over.
    if (StageSettings::instance != nullptr) {
        StageSettings::instance->boyfriendAnimation = bgRulo;
    }
}

} // namespace Marrowbeat
