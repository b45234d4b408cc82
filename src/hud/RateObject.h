// The rating pop-up shown for each rated hit and each miss of the user's notes.
#pragma once

#include "engine/scene/Component.h"

#include <memory>

namespace Engine {
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class RateObject final : public Engine::Component {
public:
    std::shared_ptr<Engine::Sprite> shit;
    std::shared_ptr<Engine::Sprite> bad;
    std::shared_ptr<Engine::Sprite> good;
    std::shared_ptr<Engine::Sprite> sick;
    Engine::SpriteRenderer *spriteRenderer = nullptr;

    // 1 Sick, 2 Good, 3 Bad, 4 Shit; any other value leaves the sprite as it is.
    void SetSprite(int rating);
    // Called by the pop-up's animation when it has played.
    void DestroyThing();

    void Awake() override;

private:
    int eventHandler_ = -1;
};

} // namespace Marrowbeat
