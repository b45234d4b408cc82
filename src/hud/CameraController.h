// The stage camera: glides to the singer whose note was judged; places the receptor groups.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "hud/CameraGlide.h"

namespace Engine {
class GameObject;
} // namespace Engine

namespace Marrowbeat {

class CameraController final : public Engine::Component {
public:
    static CameraController *instance;
    float speed = 1.5f;
    Engine::Vec3 start;
    Engine::Vec3 des;
    float fraction = 1.0f;
    Engine::Handle<Engine::GameObject> leftNote;  // the opponent's receptor group
    Engine::Handle<Engine::GameObject> rightNote; // the user's receptor group

    void Transition(bool lookAtEnemy);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    CameraGlide glide_;
};

} // namespace Marrowbeat
