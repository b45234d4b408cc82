// A clickable UI button: calls its listeners when clicked while interactable.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Button final : public Selectable {
public:
    UIEvent<> onClick;

    void OnPointerClick(const PointerEventData &eventData) override;
    void OnSubmit() override;
    // Clicks it from code (nothing happens when it is not interactable or not active).
    void Press();
};

} // namespace Engine
