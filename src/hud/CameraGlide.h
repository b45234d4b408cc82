// The camera's glide between the two singers' points: constant speed, restartable mid-way.
#pragma once

#include "engine/core/Math.h"

namespace Marrowbeat {

class CameraGlide final {
public:
    static constexpr float kMinDepth = -10.0f;

    float speed = 1.5f;
    Engine::Vec3 start;
    Engine::Vec3 des;
    float fraction = 1.0f;

    // A new glide from wherever the camera is now.
    void Transition(Engine::Vec3 current, Engine::Vec3 target);
    bool atRest() const { return fraction >= 1.0f; }
    // One frame: the camera's next position (unchanged at rest, then held at z <= -10).
    Engine::Vec3 Step(Engine::Vec3 current, float deltaTime);
};

} // namespace Marrowbeat
