/*
 * Places the two receptor groups once at start, then moves the camera a step each frame.
 * Transition picks the stage's camera point for one singer and hands the move to glide_, which
 * does the arithmetic; Update applies the position it returns. The public start, des and fraction
 * are copies of the glide's state, so writing to them does not steer the camera.
 */
#include "hud/CameraController.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"
#include "gameplay/LoadSong.h"
#include "hud/LanePlacement.h"
#include "hud/Player.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

CameraController *CameraController::instance = nullptr;

void CameraController::Awake() {
    instance = this;
}

void CameraController::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void CameraController::Start() {
    instance = this;
    const int layout = Engine::SettingsStore::GetInt("NoteControlType", 0);
    const LanePlacement::Xs xs = LanePlacement::For(layout, Player::playAsEnemy);
    auto place = [](Engine::Handle<Engine::GameObject> &group, std::optional<float> x) {
        Engine::GameObject *go = group.get();
        // A group without an x in this layout stays where it is; otherwise y is kept and z is set
        // to 0.
        if (go == nullptr || !x) {
            return;
        }
        Engine::Transform &t = go->transform();
        t.localPosition = {*x, t.localPosition.y, 0.0f};
    };
    place(leftNote, xs.leftNote);
    place(rightNote, xs.rightNote);
}

void CameraController::Transition(bool lookAtEnemy) {
    StageSettings *st = LoadSong::instance != nullptr ? LoadSong::instance->stage() : nullptr;
    Engine::GameObject *point = nullptr;
    if (st != nullptr) {
        point = lookAtEnemy ? st->enemyCam.get() : st->playerCam.get();
    }
    // Without a loaded stage or a point for this singer, a glide already under way carries on
    // unchanged.
    if (point == nullptr) {
        return;
    }
    glide_.speed = speed;
    // Starting from the present position lets a new glide interrupt an old one without a jump.
    glide_.Transition(transform().position(), point->transform().position());
    start = glide_.start;
    des = glide_.des;
    fraction = glide_.fraction;
}

void CameraController::Update() {
    // Copied every frame so that a change to the public speed also affects a glide in progress.
    glide_.speed = speed;
    const Engine::Vec3 next = glide_.Step(transform().position(), Engine::Time::deltaTime);
    transform().SetPosition(next);
    fraction = glide_.fraction;
}

} // namespace Marrowbeat
