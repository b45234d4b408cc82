// A sprite: a rectangle of a texture with a pivot and a scale of pixels per world unit.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace Engine {

// Rectangles are in the engine's texture coordinates: x from the left, y from the BOTTOM
// of the image. A negative height selects rows downward from y (so the rectangle
// (0, 100, 10, -20) of a 100-pixel-high image is rows 80..100, the top 20 rows of the
// image); a negative width selects columns leftward from x. Either way the sprite is
// drawn upright. The pivot is normalised over the rectangle as given: the point
// (x + pivot.x * width, y + pivot.y * height) is the sprite's origin in the world.
class Sprite final {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                          float pixelsPerUnit = 100.0f);
    // The whole texture with the given pivot.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                               Vec2 pivot = {0.5f, 0.5f},
                                               float pixelsPerUnit = 100.0f);

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit);

    std::string name;

    const std::shared_ptr<Texture> &texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    // Size of the selected region in pixels (always positive).
    float pixelWidth() const;
    float pixelHeight() const;
    // The pivot point in texture coordinates (x from the left, y from the bottom).
    Vec2 pivotPoint() const;
    // The selected region in the image's own top-down pixel rows: what the renderer copies.
    Rect sourceRectTopDown() const;
    // The sprite's extent around its origin, in world units (x, y = lower-left corner).
    Rect bounds() const;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_ = 100.0f;
};

} // namespace Engine
