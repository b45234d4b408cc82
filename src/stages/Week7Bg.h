// Week 7's song switch: on "Pellor" the other looks of bf and the bopper take over.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Marrowbeat {

class BfAnimations;

class Week7Bg final : public Engine::Component {
public:
    static constexpr const char *kSong = "Pellor";

    Engine::Handle<Engine::GameObject> Gf;
    Engine::Handle<Engine::GameObject> GfRulo;
    Engine::Handle<Engine::GameObject> bf;
    Engine::Handle<BfAnimations> bgRulo;
    Engine::Handle<Engine::GameObject> bfRulo;

    void Start() override;
};

} // namespace Marrowbeat
