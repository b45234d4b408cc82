/*
 * Holds a texture region in bottom-up coordinates and derives from it what drawing needs: the
 * top-down source rectangle and the extent in world units. Everything is computed on demand from
 * the rectangle, pivot and scale set at construction.
 */
#include "engine/render/Sprite.h"

#include <cmath>

namespace Engine {

// A scale of zero or less becomes 100, so bounds() never divides by zero.
Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, Vec2 pivot,
                                            float pixelsPerUnit) {
    if (!texture)
        return nullptr;
    const Rect whole(0.0f, 0.0f, static_cast<float>(texture->width()),
                     static_cast<float>(texture->height()));
    // The pointer is copied, not moved, because its name is read on the next line.
    auto sprite = Create(texture, whole, pivot, pixelsPerUnit);
    sprite->name = texture->name();
    return sprite;
}

float Sprite::pixelWidth() const {
    return std::fabs(rect_.width);
}
float Sprite::pixelHeight() const {
    return std::fabs(rect_.height);
}

Vec2 Sprite::pivotPoint() const {
    return {rect_.x + pivot_.x * rect_.width, rect_.y + pivot_.y * rect_.height};
}

Rect Sprite::sourceRectTopDown() const {
    const float imageHeight = texture_ ? static_cast<float>(texture_->height()) : 0.0f;
    // Flips y: in a 100-pixel-high image the rectangle (10, 20, 30, 40) ends at y 60, so its top
    // row is 100 - 60 = 40.
    return {rect_.xMin(), imageHeight - rect_.yMax(), pixelWidth(), pixelHeight()};
}

// A 200x100 region at 100 pixels per unit with a centred pivot gives (-1, -0.5, 2, 1).
Rect Sprite::bounds() const {
    const Vec2 p = pivotPoint();
    return {(rect_.xMin() - p.x) / pixelsPerUnit_, (rect_.yMin() - p.y) / pixelsPerUnit_,
            pixelWidth() / pixelsPerUnit_, pixelHeight() / pixelsPerUnit_};
}

} // namespace Engine
