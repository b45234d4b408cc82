/*
 * Interpolates in a straight line from start to des as fraction grows from 0 to 1.
 */
#include "hud/CameraGlide.h"

namespace Marrowbeat {

void CameraGlide::Transition(Engine::Vec3 current, Engine::Vec3 target) {
    start = current;
    des = target;
    fraction = 0.0f;
}

Engine::Vec3 CameraGlide::Step(Engine::Vec3 current, float deltaTime) {
    Engine::Vec3 p = current;
    if (fraction < 1.0f) {
        // At speed 1.5 a glide lasts two thirds of a second; the last step may pass 1, hence the
        // clamp.
        fraction += deltaTime * speed;
        const float t = Engine::Clamp(fraction, 0.0f, 1.0f);
        p = start + (des - start) * t;
    }
    if (p.z > kMinDepth) {
        p.z = kMinDepth;
    }
    return p;
}

} // namespace Marrowbeat
