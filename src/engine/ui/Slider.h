// A UI slider: a value between min and max shown by a fill bar and a handle, draggable.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    // Its anchors are set to cover the filled share of its parent.
    Handle<RectTransform> fillRect;
    // Its anchors are set at the value's place in its parent.
    Handle<RectTransform> handleRect;
    UIEvent<float> onValueChanged;

    // The value clamped to min..max (and rounded when wholeNumbers), even if min or max
    // changed after it was set.
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void LateUpdate() override;
    void OnPointerDown(const PointerEventData &eventData) override;
    void OnDrag(const PointerEventData &eventData) override;

    // Moves the fill and handle to the current value.
    void UpdateVisuals();

private:
    float Clamped(float v) const;
    void SetFromPointer(Vec2 screen);
    float value_ = 0.0f;
};

} // namespace Engine
