// A UI image: a sprite stretched over its RectTransform, optionally filled part-way.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace Engine {

class Image final : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    // Without a sprite the image is a plain rectangle of its colour.
    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0 fills from the left (or bottom), 1 from the right (or top).
    int fillOrigin = 0;
    // Share shown, 0..1, when type is Filled.
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    // Sizes the RectTransform to the sprite's pixel size.
    void SetNativeSize();
};

} // namespace Engine
