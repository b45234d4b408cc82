/*
 * On the one matching song, swaps the scene to its alternate look once at Start; any other title
 * leaves it untouched.
 */
#include "stages/SorrelBacground.h"

#include "characters/BfAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "stages/SongTitle.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

void SorrelBacground::Start() {
    if (CurrentSongTitle() != kSong) {
        return;
    }
    if (Gf) {
        Gf->Play("GfScared");
    }
    if (crazyTings) {
        crazyTings->SetActive(true);
    }
    if (bf) {
        bf->SetActive(false);
    }
    if (bfCrezy) {
        bfCrezy->SetActive(true);
    }
    // StagePreview sends the player's notes through this handle, so they reach the swapped-in
    // singer instead of the hidden one.
    if (StageSettings::instance != nullptr) {
        StageSettings::instance->boyfriendAnimation = boyfriendAnimation;
    }
}

} // namespace Marrowbeat
