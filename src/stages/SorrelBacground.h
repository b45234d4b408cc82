// Week 9's song switch: on "Morrow" the field turns strange and bf's other look sings.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Animator;
} // namespace Engine

namespace Marrowbeat {

class BfAnimations;

class SorrelBacground final : public Engine::Component {
public:
    static constexpr const char *kSong = "Morrow";

    Engine::Handle<Engine::Animator> Gf;
    Engine::Handle<Engine::GameObject> crazyTings;
    Engine::Handle<BfAnimations> boyfriendAnimation;
    Engine::Handle<Engine::GameObject> bf;
    Engine::Handle<Engine::GameObject> bfCrezy;

    void Start() override;
};

} // namespace Marrowbeat
