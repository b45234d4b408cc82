/*
 * Places a note from the song's elapsed time on every step instead of adding up movement, so a
 * late or skipped frame leaves no drift. Start and Step both go through TakeCreationState, which
 * looks up the camera and song once and keeps references that were already set. Placeholders and
 * judged notes are left where they are.
 */
#include "gameplay/NoteObject.h"

#include "core/Songdata.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteLayout.h"
#include "gameplay/ScrollSettings.h"
#include "hud/Player.h"

namespace Marrowbeat {

void NoteObject::Awake() {
    if (_song == nullptr) {
        _song = LoadSong::instance;
    }
}

void NoteObject::Start() {
    TakeCreationState();
}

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
    // Multiplies the scale already there, so a second call on the same piece would stretch it
    // again.
    t.localScale.y *= NoteLayout::HoldBodyScale(Songdata::susStepCrotchet, _scrollSpeed);
}

void NoteObject::Step(std::int64_t elapsedMs, bool songStarted, bool instPlaying) {
    if (dummyNote || judged) {
        return;
    }
    // Step can run before Start, so the references are taken here too; the flag makes later calls
    // return at once.
    TakeCreationState();
    const float lift =
        lastSusNote ? NoteLayout::EndPieceLift(Songdata::susStepCrotchet, _scrollSpeed) : 0.0f;
    Engine::Transform &t = transform();
    const ScrollSettings &scroll = ScrollSettings::current();
    if (songStarted) {
        const float y = scroll.Place(
            NoteLayout::StillY(elapsedMs, strumTime, Player::visualOffset, _scrollSpeed, lift));
        const Engine::Vec3 p = t.position();
        t.SetPosition({p.x, y, p.z});
    }
    // Until the instrumental plays, only y changes. Afterwards the position is rebuilt from oldX
    // and the camera, replacing the one set above.
    if (!instPlaying) {
        return;
    }
    const float y = scroll.Place(
        NoteLayout::PlayingY(elapsedMs, strumTime, Player::visualOffset, _scrollSpeed, lift));
    const Engine::Vec3 cam =
        cameraTransform != nullptr ? cameraTransform->position() : Engine::Vec3{};
    t.SetPosition({oldX + cam.x, y + cam.y, 0.0f});
}

} // namespace Marrowbeat
