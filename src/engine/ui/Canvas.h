// The root of a screen-space UI tree, drawn over the world on the logical screen.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Everything under a Canvas with an Image or Text is drawn after the world sprites, in
// hierarchy order (parents before children, siblings in order). Canvases are drawn by
// sortingOrder, then creation order. The canvas covers the logical 1280x720 screen; the
// window's letterboxing scales it with the window. A Canvas under another Canvas is part
// of its parent's tree.
class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder = 0;
    // The size the layout is made for; the canvas scales it onto the logical screen.
    Vec2 referenceResolution{1280.0f, 720.0f};
    // 0 matches the width, 1 the height, between them a blend (as a screen-size scaler).
    float matchWidthOrHeight = 0.5f;

    // Canvas units per logical screen pixel's inverse: screen = canvas * scaleFactor().
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units (origin bottom-left).
    Rect rect() const;
    uint64_t creationOrder() const { return creationOrder_; }

    static const std::vector<Canvas *> &all();
    // The root canvas an object is drawn on, or nullptr.
    static Canvas *RootOf(const GameObject &object);

private:
    uint64_t creationOrder_;
};

} // namespace Engine
