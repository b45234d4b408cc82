// Where a UI element sits in its parent's rectangle: anchors, pivot, position and size.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <array>

namespace Engine {

// Canvas units: the canvas is 1280 x 720 units, origin at its bottom-left, y up (the
// logical screen, as the Canvas maps it). The element's anchor rectangle is anchorMin..
// anchorMax of the parent's rectangle; sizeDelta is how much larger the element is than
// that; anchoredPosition moves its pivot from the pivot's place in the anchor rectangle.
// The object's Transform adds its localScale and localEulerZ about the pivot, and its
// localPosition (x, y) as a further offset, so moving either position moves the element.
// An object without a RectTransform under a canvas fills its parent's rectangle.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100.0f, 100.0f};

    // The element's rectangle around its pivot, in its own units (x, y = lower-left).
    Rect rect() const;
    // Local (own units, around the pivot) to canvas units.
    Affine2D localToCanvas() const;
    // The four corners in canvas units: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> GetCanvasCorners() const;
    // The axis-aligned box of the element on the logical screen (origin top-left, y down).
    Rect screenRect() const;
    // Whether a screen point (origin top-left, y down) is inside the element.
    bool ContainsScreenPoint(Vec2 screen) const;

    // Sets sizeDelta so that the element is this big (in whatever its anchors give).
    void SetSizeWithCurrentAnchors(float width, float height);
    // Anchors in one point (min = max) at the given place, keeping nothing else.
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent: anchors 0..1, no size delta, centred.
    void Stretch();

    // The parent's rectangle (canvas units) and the map from its local space; shared with
    // objects that have no RectTransform.
    static Rect RectOf(const Transform &t);
    static Affine2D LocalToCanvasOf(const Transform &t);
    // One step down the tree: a child's rectangle and map from its parent's.
    static void ChildLayout(const Rect &parentRect, const Affine2D &parentMap,
                            const Transform &child, Rect &outRect, Affine2D &outMap);
};

} // namespace Engine
