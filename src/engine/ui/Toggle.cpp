/*
 * Flips a flag on a left click or a submit while interactable and active, and shows or hides the
 * graphic's object to match. Start applies the initial state.
 */
#include "engine/ui/Toggle.h"

#include "engine/scene/GameObject.h"

namespace Engine {

void Toggle::ShowGraphic() {
    if (GameObject *g = graphic.get()) {
        if (g->activeSelf() != isOn_)
            g->SetActive(isOn_);
    }
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    ShowGraphic();
}

void Toggle::SetIsOn(bool value) {
    if (isOn_ == value)
        return;
    // The graphic changes first, so listeners already see the new state.
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(isOn_);
}

void Toggle::Start() {
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData &eventData) {
    if (eventData.button != 0 || !interactable || !isActiveAndEnabled())
        return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
    if (interactable && isActiveAndEnabled())
        SetIsOn(!isOn_);
}

} // namespace Engine
