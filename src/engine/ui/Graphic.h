// The base of drawn UI elements (images, texts): colour, pointer hit area and draw order.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/PointerTarget.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {

class RectTransform;

class Graphic : public Component, public IPointerTarget {
public:
    ~Graphic() override;

    Color color = Color::white();
    // Whether pointers hit it (and so reach the buttons above it).
    bool raycastTarget = true;

    // A multiplier the widgets use for their state colours (hover, pressed, disabled),
    // kept apart from color so game code's colour stays its own.
    Color tint = Color::white();

    // The element's RectTransform, or nullptr.
    RectTransform *rectTransform() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool PointerHitTest(Vec2 screenPosition) const override;
    int64_t PointerDepth() const override { return drawDepth_; }
    GameObject &PointerObject() override { return gameObject(); }

    // Set by the renderer while drawing: place in the draw order of the last frame, and
    // whether it was drawn at all (only drawn elements are hit).
    void MarkDrawn(int64_t depth, uint64_t frame) {
        drawDepth_ = depth;
        drawnFrame_ = frame;
    }
    bool wasDrawnRecently() const;

private:
    int64_t drawDepth_ = 0;
    uint64_t drawnFrame_ = 0;
};

} // namespace Engine
