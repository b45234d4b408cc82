/*
 * Moves a note along its lane each frame and decides when it counts as hit or missed. Step first
 * places the note, then, only while the instrumental plays, judges it by side: an automatically
 * played note is hit once past due, and one left to a person is missed once its hit window has
 * gone. Hits and misses are reported to the LoadSong driver, which also holds the lane lists a
 * missed note must leave.
 */
#include "gameplay/NoteObject.h"

#include "characters/GfBop.h"
#include "core/Songdata.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/Judgement.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteLayout.h"
#include "gameplay/ScrollSettings.h"
#include "hud/CameraController.h"
#include "hud/Player.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

void NoteObject::Awake() {
    if (_song == nullptr) {
        _song = LoadSong::instance;
    }
}

void NoteObject::Start() {
    TakeCreationState();
}

// Runs its body once, from Start or from the first Step, whichever comes first. References already
// set by the generator are kept.
void NoteObject::TakeCreationState() {
    if (hasCreationState_) {
        return;
    }
    hasCreationState_ = true;
    if (cameraTransform == nullptr) {
        if (Engine::Camera *cam = Engine::Camera::main()) {
            cameraTransform = &cam->transform();
        }
    }
    if (_song == nullptr) {
        _song = LoadSong::instance;
    }
}

void NoteObject::GenerateHold(NoteObject * /*prevNote*/) {
    if (lastSusNote) {
        return;
    }
    Engine::Transform &t = transform();
    // The scale is multiplied in place, so a second call would stretch the piece again.
    // _scrollSpeed must be set beforehand.
    t.localScale.y *= NoteLayout::HoldBodyScale(Songdata::susStepCrotchet, _scrollSpeed);
}

void NoteObject::Step(std::int64_t elapsedMs, bool songStarted, bool instPlaying) {
    if (dummyNote || judged) {
        return;
    }
    TakeCreationState();
    const float lift =
        lastSusNote ? NoteLayout::EndPieceLift(Songdata::susStepCrotchet, _scrollSpeed) : 0.0f;
    Engine::Transform &t = transform();
    const ScrollSettings &scroll = ScrollSettings::current();
    // Before the song starts, with the instrumental silent, neither placement runs and the note
    // stays where it was put.
    if (songStarted) {
        const float y = scroll.Place(
            NoteLayout::StillY(elapsedMs, strumTime, Player::visualOffset, _scrollSpeed, lift));
        const Engine::Vec3 p = t.position();
        t.SetPosition({p.x, y, p.z});
    }
    if (!instPlaying) {
        return;
    }
    const float y = scroll.Place(
        NoteLayout::PlayingY(elapsedMs, strumTime, Player::visualOffset, _scrollSpeed, lift));
    const Engine::Vec3 cam =
        cameraTransform != nullptr ? cameraTransform->position() : Engine::Vec3{};
    // While the music plays this replaces the still position set above, and x follows the camera
    // from oldX.
    t.SetPosition({oldX + cam.x, y + cam.y, 0.0f});

    LoadSong *song = _song != nullptr ? _song : LoadSong::instance;
    if (song == nullptr) {
        return;
    }
    CameraController *camera = CameraController::instance;
    if (mustHit) {
        // Playing as the enemy swaps the sides: these notes then play themselves, and the other
        // side's wait for a person.
        if (Player::demoMode || Player::playAsEnemy) {
            if (Judgement::IsPastDue(strumTime, elapsedMs, Player::visualOffset)) {
                // The lane is copied before NoteHit, so the receptor animation does not depend on
                // the note's state after the hit.
                const int lane = type;
                song->NoteHit(this);
                song->AnimateNote(1, lane, "Hit");
                if (camera != nullptr) {
                    camera->Transition(false);
                }
            }
        } else if (Judgement::IsLost(strumTime, elapsedMs, Player::inputOffset,
                                     Player::maxHitRoom)) {
            song->NoteMiss(this);
            if (camera != nullptr) {
                camera->Transition(false);
            }
            // Marking the note makes any later Step return at once, so a miss is not reported
            // twice.
            judged = true;
            // The mask keeps the index within 0 to 3, so a type of 5 lands in lane 1. The note
            // leaves the list before it is destroyed.
            song->player1NotesObjects[static_cast<std::size_t>(type & 3)].Remove(this);
            if (StageSettings *st = song->stage()) {
                if (GfBop *gf = st->gfAnimation.get()) {
                    if (gf->gfAnimator != nullptr) {
                        gf->gfAnimator->Play("Gf-Cry");
                    }
                }
            }
            Engine::Destroy(gameObject());
        }
    } else {
        // Here a person plays the second side, so a late note is a miss, without the "Gf-Cry"
        // reaction of the first side.
        if (Player::twoPlayers || Player::playAsEnemy) {
            if (Judgement::IsLost(strumTime, elapsedMs, Player::inputOffset, Player::maxHitRoom)) {
                song->NoteMiss(this);
                if (camera != nullptr) {
                    camera->Transition(true);
                }
                judged = true;
                song->player2NotesObjects[static_cast<std::size_t>(type & 3)].Remove(this);
                Engine::Destroy(gameObject());
            }
        } else if (Judgement::IsPastDue(strumTime, elapsedMs, Player::visualOffset)) {
            const int lane = type;
            song->NoteHit(this);
            song->AnimateNote(2, lane, "Hit");
            if (camera != nullptr) {
                camera->Transition(true);
            }
        }
    }
}

} // namespace Marrowbeat
