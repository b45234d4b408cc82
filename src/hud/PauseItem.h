// One entry of the pause list (continue, restart, quit): drawn larger while selected.
#pragma once

#include "engine/scene/Component.h"

namespace Engine {
class Text;
} // namespace Engine

namespace Marrowbeat {

class PauseScreen;

class PauseItem final : public Engine::Component {
public:
    PauseScreen *freeplay = nullptr;
    int id = 0; // 0 continue, 1 restart, 2 quit
    Engine::Text *text = nullptr;
    float fontSize = 0.0f;

    void Awake() override;
    void Update() override;
};

} // namespace Marrowbeat
