// The title screen's intro: a random two-part caption, then the white flash.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace Engine {
class Animator;
class Text;
} // namespace Engine

namespace Marrowbeat {

class TriggerWhitefade final : public Engine::Component {
public:
    Engine::Handle<Engine::Animator> whiteFade;
    Engine::Handle<Engine::Text> topText;
    Engine::Handle<Engine::Text> BottomText;
    Engine::Handle<Engine::Animator> animator;
    // The caption lines, one "first part-second part" a line.
    std::string introText;

    void Start() override;

    Engine::Routine StartIntro();
    // Called by the intro animation when it ends.
    void triggerAnimation();
};

} // namespace Marrowbeat
