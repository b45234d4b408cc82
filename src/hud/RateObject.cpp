/*
 * Shows one of four rating sprites on the object's renderer, which Awake looks up unless it is
 * already set, and destroys the whole object when its animation raises the "DestroyThing" event.
 */
#include "hud/RateObject.h"

#include "engine/anim/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace Marrowbeat {

void RateObject::Awake() {
    if (spriteRenderer == nullptr) {
        spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    }
    // A negative id means that no handler is registered yet, which keeps a repeated Awake from
    // adding a second one.
    if (auto *animator = GetComponent<Engine::Animator>();
        animator != nullptr && eventHandler_ < 0) {
        eventHandler_ = animator->AddEventHandler(
            "DestroyThing", [this](const Engine::AnimationEvent &) { DestroyThing(); });
    }
}

void RateObject::SetSprite(int rating) {
    if (spriteRenderer == nullptr) {
        return;
    }
    switch (rating) {
    case 1:
        spriteRenderer->sprite = sick;
        break;
    case 2:
        spriteRenderer->sprite = good;
        break;
    case 3:
        spriteRenderer->sprite = bad;
        break;
    case 4:
        spriteRenderer->sprite = shit;
        break;
    default:
        break;
    }
}

void RateObject::DestroyThing() {
    Engine::Destroy(gameObject());
}

} // namespace Marrowbeat
