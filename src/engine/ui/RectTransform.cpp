/*
 * Finds where an element lies by climbing its parents to a root canvas or a parentless object,
 * then applying ChildLayout once per level on the way back down. Each step yields a rectangle
 * around the pivot and a map to canvas units. Nothing is cached, so asking for both the rectangle
 * and the map makes the climb twice. Screen queries also use the root canvas's scaleFactor and
 * flip y, since canvas y goes up and screen y goes down.
 */
#include "engine/ui/RectTransform.h"

#include "engine/frame/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

Affine2D Translate(float x, float y) {
    Affine2D m;
    m.tx = x;
    m.ty = y;
    return m;
}

// The pair (a, b) is the image of the x axis and (c, d) that of the y axis: 90 degrees at scale 1
// gives (0, 1) and (-1, 0).
Affine2D ScaleRotate(Vec3 scale, float degrees) {
    const float c = std::cos(degrees * kDeg2Rad);
    const float s = std::sin(degrees * kDeg2Rad);
    Affine2D m;
    m.a = c * scale.x;
    m.b = s * scale.x;
    m.c = -s * scale.y;
    m.d = c * scale.y;
    return m;
}

// A canvas nested under another is not its own root, so it is laid out like an ordinary child.
bool IsCanvasRoot(const Transform &t) {
    return t.gameObject().GetComponent<Canvas>() != nullptr &&
           Canvas::RootOf(t.gameObject()) == t.gameObject().GetComponent<Canvas>();
}

} // namespace

void RectTransform::ChildLayout(const Rect &p, const Affine2D &parentMap, const Transform &t,
                                Rect &outRect, Affine2D &outMap) {
    const auto *rt = t.gameObject().GetComponent<RectTransform>();
    Vec2 origin;
    if (rt == nullptr) {
        // Fills the parent, in the parent's own coordinates.
        outRect = p;
    } else {
        // With anchors 0 to 1 in a parent 1280 wide, a sizeDelta of -20 gives 1260; with equal
        // anchors, sizeDelta is the width itself.
        const float w = p.width * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x;
        const float h = p.height * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y;
        // The pivot is the local origin, so a width of 100 with pivot 0.5 runs from -50 to 50.
        outRect = {-rt->pivot.x * w, -rt->pivot.y * h, w, h};
        // Where the pivot sits in the anchor rectangle, plus the anchored position.
        const float ax0 = p.x + p.width * rt->anchorMin.x;
        const float ax1 = p.x + p.width * rt->anchorMax.x;
        const float ay0 = p.y + p.height * rt->anchorMin.y;
        const float ay1 = p.y + p.height * rt->anchorMax.y;
        origin = {ax0 + (ax1 - ax0) * rt->pivot.x + rt->anchoredPosition.x,
                  ay0 + (ay1 - ay0) * rt->pivot.y + rt->anchoredPosition.y};
    }
    origin.x += t.localPosition.x;
    origin.y += t.localPosition.y;
    // Scale and rotation apply first, while the pivot is still at the origin; the move and the
    // parent's map follow. Another order would swing the element around its parent's origin.
    outMap = parentMap * Translate(origin.x, origin.y) * ScaleRotate(t.localScale, t.localEulerZ);
}

namespace {

void LayoutOf(const Transform &t, Rect &r, Affine2D &m) {
    if (IsCanvasRoot(t)) {
        r = t.gameObject().GetComponent<Canvas>()->rect();
        m = Affine2D{};
        return;
    }
    const Transform *parent = t.parent();
    // A parentless object outside a canvas takes the whole screen, even if it has a RectTransform,
    // whose fields are not read here.
    if (parent == nullptr) {
        r = Rect(0.0f, 0.0f, static_cast<float>(Screen::width()),
                 static_cast<float>(Screen::height()));
        m = Affine2D{};
        return;
    }
    Rect pr;
    Affine2D pm;
    LayoutOf(*parent, pr, pm);
    RectTransform::ChildLayout(pr, pm, t, r, m);
}

} // namespace

Rect RectTransform::RectOf(const Transform &t) {
    Rect r;
    Affine2D m;
    LayoutOf(t, r, m);
    return r;
}

Affine2D RectTransform::LocalToCanvasOf(const Transform &t) {
    Rect r;
    Affine2D m;
    LayoutOf(t, r, m);
    return m;
}

Rect RectTransform::rect() const {
    return RectOf(transform());
}
Affine2D RectTransform::localToCanvas() const {
    return LocalToCanvasOf(transform());
}

std::array<Vec2, 4> RectTransform::GetCanvasCorners() const {
    const Rect r = rect();
    const Affine2D m = localToCanvas();
    auto at = [&](float x, float y) { return m.Apply(Vec3(x, y, 0.0f)).xy(); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

Rect RectTransform::screenRect() const {
    const Canvas *canvas = Canvas::RootOf(gameObject());
    const float k = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    const float screenH = static_cast<float>(Screen::height());
    // Starting at the infinities lets the first corner set all four bounds. Taking all corners
    // keeps the box right for rotated or mirrored elements.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Vec2 c : GetCanvasCorners()) {
        const float sx = c.x * k;
        const float sy = screenH - c.y * k;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    const Canvas *canvas = Canvas::RootOf(gameObject());
    const float k = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    const Vec2 c{screen.x / k, (static_cast<float>(Screen::height()) - screen.y) / k};
    // Into the element's own space through the inverse of its map.
    const Affine2D m = localToCanvas();
    const float det = m.a * m.d - m.c * m.b;
    // A zero scale on either axis flattens the element, so its map has no inverse and no point can
    // hit it.
    if (std::fabs(det) < 1e-12f)
        return false;
    const float dx = c.x - m.tx;
    const float dy = c.y - m.ty;
    // Undoes the 2 x 2 part of the map: at scale 2 without rotation, dx = 10 gives 2 * 10 / 4 = 5.
    const float lx = (m.d * dx - m.c * dy) / det;
    const float ly = (-m.b * dx + m.a * dy) / det;
    const Rect r = rect();
    return lx >= r.xMin() && lx <= r.xMax() && ly >= r.yMin() && ly <= r.yMax();
}

void RectTransform::SetSizeWithCurrentAnchors(float width, float height) {
    const Transform *parent = transform().parent();
    const Rect p = parent != nullptr ? RectOf(*parent) : Rect(0, 0, 1280, 720);
    // ChildLayout's size formula solved for sizeDelta: a width of 200 with anchors 0 to 0.5 in a
    // parent 1280 wide gives 200 - 640 = -440. With anchors apart, the size holds only until the
    // parent's size changes.
    sizeDelta = {width - p.width * (anchorMax.x - anchorMin.x),
                 height - p.height * (anchorMax.y - anchorMin.y)};
}

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
    pivot = {0.5f, 0.5f};
}

} // namespace Engine
