// Week 10's song switch: on "Tavin" the void front opens and the bopper dances to the beat.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

class Week10Tavin final : public Engine::Component {
public:
    static constexpr const char *kSong = "Tavin";

    Engine::Handle<Engine::GameObject> Void_Front;
    Engine::Handle<Engine::GameObject> CrazyThing;
    Engine::Handle<Engine::Animator> gfAnim;

    void Start() override;
};

} // namespace Marrowbeat
