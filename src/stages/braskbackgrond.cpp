/*
 * Compares the song title once in Start and keeps the result, so Update can hold Gf in its state
 * without asking again.
 */
#include "stages/braskbackgrond.h"

#include "characters/AnimatorPlay.h"
#include "engine/anim/Animator.h"
#include "stages/SongTitle.h"

namespace Marrowbeat {

void braskbackgrond::Start() {
    matched_ = CurrentSongTitle() == kSong;
    if (matched_ && Bg) {
        Bg->Play("Brask Moving");
    }
}

void braskbackgrond::Update() {
    if (matched_ && Gf) {
        PlayIfNotPlaying(*Gf, "Scared");
    }
}

} // namespace Marrowbeat
