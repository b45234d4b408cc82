/*
 * Plays the count-in as one routine that starts a sound and a caption, then waits
 * Songdata::crotchet seconds before the next. The two flags mark its beginning and its last step.
 */
#include "hud/Countdown.h"

#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"

namespace Marrowbeat {

namespace {
// A missing sound is skipped without changing the timing of the others.
void PlayIf(Engine::AudioSource *source) {
    if (source != nullptr) {
        source->Play();
    }
}
} // namespace

void Countdown::CountdownStart() {
    StartRoutine(CountIn());
}

Engine::Routine Countdown::CountIn() {
    hasCoundDownStarted = true;
    if (countdown != nullptr) {
        countdown->SetBool("IsActive", true);
    }
    PlayIf(three);
    co_await Engine::WaitForSeconds{static_cast<double>(Songdata::crotchet)};
    PlayIf(two);
    if (countdown != nullptr) {
        countdown->SetTrigger("Ready?");
    }
    co_await Engine::WaitForSeconds{static_cast<double>(Songdata::crotchet)};
    PlayIf(one);
    if (countdown != nullptr) {
        countdown->SetTrigger("Set");
    }
    co_await Engine::WaitForSeconds{static_cast<double>(Songdata::crotchet)};
    PlayIf(go);
    if (countdown != nullptr) {
        countdown->SetTrigger("Go");
    }
    // Set as the last sound starts, three waits after the first: 1.5 seconds in when the crotchet
    // is 0.5.
    hasCountDownFinished = true;
    if (countdown != nullptr) {
        countdown->SetBool("IsActive", false);
    }
}

} // namespace Marrowbeat
