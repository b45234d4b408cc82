// The gameplay driver's receptors: the lane arrows' press animations and their return to
// rest.
#include "gameplay/LoadSong.h"

#include "engine/anim/Animator.h"
#include "hud/Player.h"

namespace Marrowbeat {

// Plays a press animation on a lane's receptor and sends it back to "Normal" 0.15 seconds later
// through a routine. AnimateNote picks the side and lane, and keeps one routine handle per lane so
// that lanes time out independently. On player 1's side the timed return is started only in demo
// mode.
void LoadSong::PlayOnReceptor(Engine::Animator *animator, const std::string &animName) {
    if (animator == nullptr) {
        return;
    }
    animator->Play(animName, 0, 0.0f);
    animator->speed = 0.0f;
    animator->Play(animName);
    animator->speed = 1.0f;
}

void LoadSong::AnimateNote(int player, int type, const std::string &animName) {
    if (type < 0 || type > 3) {
        return;
    }
    const auto lane = static_cast<std::size_t>(type);
    if (player == 2) {
        PlayOnReceptor(player2NotesAnimators[lane].get(), animName);
        // A routine still waiting from the previous hit is stopped first. With hits at 0 and 100
        // ms it would otherwise play "Normal" at 150 ms, only 50 ms into the second animation.
        if (corutinesEnemy[lane]) {
            StopRoutine(corutinesEnemy[lane]);
        }
        corutinesEnemy[lane] = StartRoutine(DumbThing(type));
    } else if (player == 1) {
        PlayOnReceptor(player1NotesAnimators[lane].get(), animName);
        if (Player::demoMode) {
            if (corutines[lane]) {
                StopRoutine(corutines[lane]);
            }
            corutines[lane] = StartRoutine(DumbThingSinger(type));
        }
    }
}

Engine::Routine LoadSong::DumbThing(int type) {
    co_await Engine::WaitForSeconds{0.15};
    if (Engine::Animator *a = player2NotesAnimators[static_cast<std::size_t>(type)].get()) {
        a->Play("Normal");
    }
}

Engine::Routine LoadSong::DumbThingSinger(int type) {
    co_await Engine::WaitForSeconds{0.15};
    if (Engine::Animator *a = player1NotesAnimators[static_cast<std::size_t>(type)].get()) {
        a->Play("Normal");
    }
}

} // namespace Marrowbeat
