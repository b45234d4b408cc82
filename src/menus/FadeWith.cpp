// Keeps a label's opacity in step with another UI element's (captions on a fading card).
#include "menus/FadeWith.h"

#include "engine/ui/Graphic.h"

namespace Marrowbeat {

void FadeWith::LateUpdate() {
    const Engine::Graphic *from = source.get();
    auto *to = GetComponent<Engine::Graphic>();
    if (from != nullptr && to != nullptr)
        to->color.a = from->color.a;
}

} // namespace Marrowbeat
