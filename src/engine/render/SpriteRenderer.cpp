/*
 * Keeps a global list of the live sprite renderers, which each one joins when constructed and
 * leaves when destroyed, and works out a renderer's world box from its sprite and transform. The
 * list holds plain pointers and owns nothing.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

std::vector<SpriteRenderer *> &Renderers() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *renderers = new std::vector<SpriteRenderer *>();
    return *renderers;
}
uint64_t nextOrder = 1;

} // namespace

SpriteRenderer::SpriteRenderer() : creationOrder_(nextOrder++) {
    // Taken before the push, so it is the slot this renderer is about to fill.
    listIndex_ = Renderers().size();
    Renderers().push_back(this);
}

SpriteRenderer::~SpriteRenderer() {
    // Swap-remove: the render system sorts by creation order, so the list's order is free.
    std::vector<SpriteRenderer *> &list = Renderers();
    // Removing A from A, B, C moves C into slot 0 and leaves C, B. C's stored index must follow,
    // or its own removal would miss. When this is the last entry it just overwrites itself before
    // the pop.
    if (listIndex_ < list.size() && list[listIndex_] == this) {
        SpriteRenderer *last = list.back();
        list[listIndex_] = last;
        last->listIndex_ = listIndex_;
        list.pop_back();
    }
}

const std::vector<SpriteRenderer *> &SpriteRenderer::all() {
    return Renderers();
}

Rect SpriteRenderer::bounds() const {
    if (!sprite)
        return {transform().position().x, transform().position().y, 0.0f, 0.0f};
    const Rect local = sprite->bounds();
    const Affine2D m = transform().localToWorld();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const Vec2 corners[4] = {{local.x, local.y},
                             {local.x + local.width, local.y},
                             {local.x, local.y + local.height},
                             {local.x + local.width, local.y + local.height}};
    // All four corners are needed, as a rotation can make any of them the extreme: a 2x1 box
    // turned by 90 degrees becomes 1x2.
    for (Vec2 c : corners) {
        const Vec3 w = m.Apply(Vec3(c.x, c.y, 0.0f));
        minX = std::min(minX, w.x);
        minY = std::min(minY, w.y);
        maxX = std::max(maxX, w.x);
        maxY = std::max(maxY, w.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace Engine
