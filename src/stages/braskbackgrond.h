// Week 6's song switch: on "Skarn" the furnace moves and the bopper stays scared.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

class braskbackgrond final : public Engine::Component {
public:
    static constexpr const char *kSong = "Skarn";

    Engine::Handle<Engine::Animator> Gf;
    Engine::Handle<Engine::Animator> Bg;

    void Start() override;
    void Update() override;

private:
    bool matched_ = false;
};

} // namespace Marrowbeat
