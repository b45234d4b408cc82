/*
 * Glides its object in a straight line between two points recorded by Transition, while Update
 * also keeps z at -10 or below, gliding or not.
 */
#include "editors/DebugCameraController.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Marrowbeat {

void DebugCameraController::Transition(bool lookAtEnemy) {
    Engine::GameObject *target = lookAtEnemy ? enemyCam.get() : bfCam.get();
    if (target == nullptr) {
        return;
    }
    start = transform().position();
    des = target->transform().position();
    fraction = 0.0f;
}

void DebugCameraController::Update() {
    if (fraction < 1.0f) {
        // At speed 0.5, a 0.1 second frame adds 0.05. The last step may pass 1; clamping t lands
        // exactly on des.
        fraction += Engine::Time::deltaTime * speed;
        const float t = std::clamp(fraction, 0.0f, 1.0f);
        transform().SetPosition({start.x + (des.x - start.x) * t, start.y + (des.y - start.y) * t,
                                 start.z + (des.z - start.z) * t});
    }
    Engine::Vec3 p = transform().position();
    if (p.z > -10.0f) {
        p.z = -10.0f;
        transform().SetPosition(p);
    }
}

} // namespace Marrowbeat
