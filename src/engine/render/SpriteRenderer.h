// Draws a sprite at its object's transform, in the world, sorted by sorting order.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// World sprites are drawn by sortingOrder (smaller first, so larger is in front), then in
// the order the renderers were created. The colour tints the sprite (multiplied in).
class SpriteRenderer final : public Component {
public:
    SpriteRenderer();
    ~SpriteRenderer() override;

    std::shared_ptr<Sprite> sprite;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    Color color = Color::white();

    // The sprite's world-space bounding box (zero size without a sprite).
    Rect bounds() const;
    uint64_t creationOrder() const { return creationOrder_; }

    // Every live renderer, in no set order (the render system sorts by creationOrder()).
    static const std::vector<SpriteRenderer *> &all();

private:
    uint64_t creationOrder_;
    size_t listIndex_ = 0;
};

} // namespace Engine
