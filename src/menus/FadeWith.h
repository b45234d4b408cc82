// Keeps a label's opacity in step with another UI element's (captions on a fading card).
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Graphic;
}

namespace Marrowbeat {

// The title captions sit on the intro card, whose animation fades only the card itself.
class FadeWith final : public Engine::Component {
public:
    Engine::Handle<Engine::Graphic> source;

    void LateUpdate() override;
};

} // namespace Marrowbeat
