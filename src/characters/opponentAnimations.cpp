/*
 * Drives the opponent in one of two modes that Initialize picks: the Animator's states, or frames
 * played through AnimationSystem. Beats toggle ShouldMove and keep the idle going, while
 * PlayAnimation shows a pose and starts the ReturnToIdle routine that ends it. In frame mode,
 * singing keeps beats from replacing the pose.
 */
#include "characters/opponentAnimations.h"

#include "characters/AnimationSystem.h"
#include "characters/AnimatorPlay.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"

namespace Marrowbeat {

void opponentAnimations::Awake() {
    enemyAnimator = GetComponent<Engine::Animator>();
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
}

void opponentAnimations::OnEnable() {
    beatSubscription_ = Songdata::OnBeat.AddListener([this] { BeatStuff(); });
}

void opponentAnimations::OnDisable() {
    Songdata::OnBeat.RemoveListener(beatSubscription_);
    beatSubscription_ = -1;
}

void opponentAnimations::Initialize(bool customChar, int _currentChar) {
    if (customChar) {
        // The frame player draws the sprite; the state machine must not fight it.
        if (enemyAnimator != nullptr) {
            enemyAnimator->SetEnabled(false);
        }
        // Set before PlayFrame below, which takes this index.
        currentChar = _currentChar;
        isCustomChar = true;
        // Stand on the first idle frame instead of the built-in look until the first idle.
        AnimationSystem::PlayFrame(spriteRenderer, "idle", currentChar, 0);
    } else {
        if (enemyAnimator != nullptr) {
            enemyAnimator->SetEnabled(true);
        }
        isCustomChar = false;
    }
}

void opponentAnimations::PlayCustom(const std::string &animationName) {
    if (AnimationSystem::instance != nullptr) {
        AnimationSystem::instance->Play(spriteRenderer, animationName, currentChar, false);
    }
}

void opponentAnimations::BeatStuff() {
    if (isCustomChar) {
        // The idle restarts on every second beat, unless a sing pose is showing.
        if (!ShouldMove) {
            if (!singing) {
                PlayCustom("idle");
            }
            // Toggled even while singing, so the idle keeps its rhythm: starting from true, beats
            // 1, 3 and 5 are its turns.
            ShouldMove = true;
        } else {
            ShouldMove = false;
        }
        return;
    }
    ShouldMove = !ShouldMove;
    if (enemyAnimator != nullptr) {
        enemyAnimator->SetBool("ShouldMove", ShouldMove);
    }
}

void opponentAnimations::PlayAnimation(const std::string &animationName) {
    if (isCustomChar) {
        // Stays true until ReturnToIdle clears it.
        singing = true;
        PlayCustom(animationName);
    } else if (enemyAnimator != nullptr) {
        // "Sing Left" asks for the state "Enemy Sing Left".
        enemyAnimator->Play("Enemy " + animationName, 0, 0.0f);
    }
    // The old wait is dropped first, so the hold counts from the newest pose: poses at 0.0 and 0.3
    // s return to idle at 0.7 s, not 0.4.
    StopRoutine(idleRoutine_);
    idleRoutine_ = StartRoutine(ReturnToIdle());
}

Engine::Routine opponentAnimations::ReturnToIdle() {
    co_await Engine::WaitForSeconds{kPoseHoldSeconds};
    if (isCustomChar) {
        singing = false;
        PlayCustom("idle");
    } else if (enemyAnimator != nullptr) {
        PlayIfNotPlaying(*enemyAnimator, "Idle-Static");
    }
}

} // namespace Marrowbeat
