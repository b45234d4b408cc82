/*
 * Settles the scene's look once, in Start, by comparing the current song title with kSong; an
 * empty handle is skipped, so a scene can leave some unset.
 */
#include "stages/Week10Tavin.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "stages/SongTitle.h"

namespace Marrowbeat {

void Week10Tavin::Start() {
    if (CurrentSongTitle() != kSong) {
        if (CrazyThing) {
            CrazyThing->SetActive(false);
        }
        return;
    }
    if (Void_Front) {
        Void_Front->SetActive(false);
    }
    if (CrazyThing) {
        CrazyThing->SetActive(true);
    }
    if (gfAnim) {
        gfAnim->Play("GF Dancing Beat");
    }
}

} // namespace Marrowbeat
