// The base of interactive widgets: interactable flag, pointer states and their colour tint.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace Engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
public:
    Selectable();
    ~Selectable() override;

    bool interactable = true;
    // Tinted by state; defaults to a Graphic on the same object.
    Handle<Graphic> targetGraphic;
    ColorBlock colors;

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    // Whether the event system has this one selected.
    bool isSelected() const;
    // Selects this widget in the event system.
    void Select();

    void Awake() override;
    void LateUpdate() override;
    void OnPointerEnter(const PointerEventData &eventData) override;
    void OnPointerExit(const PointerEventData &eventData) override;
    void OnPointerDown(const PointerEventData &eventData) override;
    void OnPointerUp(const PointerEventData &eventData) override;

    // Keyboard "submit" while selected (Return); Button clicks, Toggle flips.
    virtual void OnSubmit() {}

    // Every live selectable, in creation order (keyboard navigation).
    static const std::vector<Selectable *> &all();

protected:
    void ApplyTint();

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

} // namespace Engine
