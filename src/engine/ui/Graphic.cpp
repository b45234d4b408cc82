#include "engine/ui/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Graphic::~Graphic() {
    IPointerTarget::Unregister(this);
}

RectTransform *Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

void Graphic::OnEnable() {
    IPointerTarget::Register(this);
}
void Graphic::OnDisable() {
    IPointerTarget::Unregister(this);
}
void Graphic::OnDestroy() {
    IPointerTarget::Unregister(this);
}

bool Graphic::wasDrawnRecently() const {
    // The draw order is refreshed every frame (drawn or not); one frame of slack covers
    // pointer dispatch, which runs before this frame's pass.
    return drawnFrame_ != 0 && drawnFrame_ + 1 >= static_cast<uint64_t>(Time::frameCount);
}

bool Graphic::PointerHitTest(Vec2 screenPosition) const {
    if (!raycastTarget || !isActiveAndEnabled() || !wasDrawnRecently())
        return false;
    if (Canvas::RootOf(gameObject()) == nullptr)
        return false;
    if (const RectTransform *rt = rectTransform())
        return rt->ContainsScreenPoint(screenPosition);
    return false;
}

} // namespace Engine
