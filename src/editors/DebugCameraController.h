// Glides the editor camera to the player's or the opponent's camera point.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Transform;
}

namespace Marrowbeat {

class DebugCameraController final : public Engine::Component {
public:
    float speed = 0.5f;
    Engine::Handle<Engine::GameObject> bfCam;
    Engine::Handle<Engine::GameObject> enemyCam;
    Engine::Vec3 start;
    Engine::Vec3 des;
    float fraction = 1.0f; // 1: no glide running

    // A straight glide from where the camera is to enemyCam (true) or bfCam (false); two
    // seconds at the default speed.
    void Transition(bool lookAtEnemy);
    void Update() override;
};

} // namespace Marrowbeat
