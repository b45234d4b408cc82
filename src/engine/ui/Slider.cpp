/*
 * Stores one number and mirrors it into the anchors of a fill and a handle, so both follow their
 * parent's size. A left press or drag becomes a share of the slider's screen box and passes
 * through SetNormalizedValue and SetValue, which notifies only on a real change. The range and
 * direction may change at any time, because reads clamp again and LateUpdate rewrites the anchors.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/GameObject.h"

#include <cmath>

namespace Engine {

float Slider::Clamped(float v) const {
    // Sorting the limits keeps the range valid when minValue is above maxValue, which makes the
    // slider count down.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    // NaN and both infinities become the low end, so a bad number is never stored.
    if (!std::isfinite(v))
        v = lo;
    v = Clamp(v, lo, hi);
    if (wholeNumbers)
        v = std::round(v);
    return v;
}

float Slider::value() const {
    return Clamped(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float before = value();
    SetValueWithoutNotify(v);
    // Clamped values are compared, so setting 5 on a slider already at its maximum of 1 calls no
    // listener.
    if (value() != before)
        onValueChanged.Invoke(value());
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue)
        return 0.0f;
    return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * Clamp01(t));
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    if (RectTransform *fill = fillRect.get()) {
        Vec2 mn{0.0f, 0.0f}, mx{1.0f, 1.0f};
        float &lo = vertical ? mn.y : mn.x;
        float &hi = vertical ? mx.y : mx.x;
        // For t = 0.25 the fill covers 0 to 0.25, or 0.75 to 1 when reversed.
        if (reverse)
            lo = 1.0f - t;
        else
            hi = t;
        fill->anchorMin = mn;
        fill->anchorMax = mx;
    }
    if (RectTransform *handle = handleRect.get()) {
        const float at = reverse ? 1.0f - t : t;
        Vec2 mn{0.0f, 0.0f}, mx{1.0f, 1.0f};
        // Both anchors meet on the sliding axis, so the handle keeps its own sizeDelta there, and
        // they span the parent on the other axis.
        if (vertical)
            mn.y = mx.y = at;
        else
            mn.x = mx.x = at;
        handle->anchorMin = mn;
        handle->anchorMax = mx;
    }
}

void Slider::LateUpdate() {
    Selectable::LateUpdate();
    UpdateVisuals();
}

void Slider::SetFromPointer(Vec2 screen) {
    if (!interactable)
        return;
    const auto *rt = GetComponent<RectTransform>();
    if (rt == nullptr)
        return;
    const Rect r = rt->screenRect();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // Screen y goes down, so a vertical share is measured from the bottom edge: y 100, height 200
    // and pointer 250 give (300 - 250) / 200 = 0.25. A box without size divides by 1 instead of 0.
    float t = vertical ? (r.y + r.height - screen.y) / (r.height > 0 ? r.height : 1.0f)
                       : (screen.x - r.x) / (r.width > 0 ? r.width : 1.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom)
        t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData &eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData.button == 0)
        SetFromPointer(eventData.position);
}

void Slider::OnDrag(const PointerEventData &eventData) {
    if (eventData.button == 0)
        SetFromPointer(eventData.position);
}

} // namespace Engine
