/*
 * Sends button 0 clicks and submits through Press(), which drops them unless the button is
 * interactable and active.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::Press() {
    if (!interactable || !isActiveAndEnabled())
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData &eventData) {
    if (eventData.button != 0)
        return;
    Press();
}

void Button::OnSubmit() {
    Press();
}

} // namespace Engine
