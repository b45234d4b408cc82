// An on/off UI switch: a click flips it, its checkmark graphic shows the state.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Toggle final : public Selectable {
public:
    UIEvent<bool> onValueChanged;
    // Shown while on (its object is activated and deactivated).
    Handle<GameObject> graphic;

    bool isOn() const { return isOn_; }
    // Calls the listeners when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void Start() override;
    void OnPointerClick(const PointerEventData &eventData) override;
    void OnSubmit() override;

private:
    void ShowGraphic();
    bool isOn_ = false;
};

} // namespace Engine
