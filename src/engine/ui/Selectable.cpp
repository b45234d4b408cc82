/*
 * Turns pointer flags, selection and the interactable flag into a tint on every LateUpdate. The
 * pointer handlers store the flags, and a left press also selects the widget through the current
 * EventSystem, which alone holds the selection. Construction and destruction keep a shared list of
 * live instances.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>

namespace Engine {
namespace {

std::vector<Selectable *> &Selectables() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *all = new std::vector<Selectable *>();
    return *all;
}

} // namespace

Selectable::Selectable() {
    // Registration happens at construction, so the list also holds widgets that are disabled or
    // not interactable.
    Selectables().push_back(this);
}
Selectable::~Selectable() {
    std::erase(Selectables(), this);
}

const std::vector<Selectable *> &Selectable::all() {
    return Selectables();
}

void Selectable::Awake() {
    // A graphic assigned before Awake is kept.
    if (!targetGraphic)
        targetGraphic = Handle<Graphic>(GetComponent<Graphic>());
}

bool Selectable::isSelected() const {
    const EventSystem *es = EventSystem::current();
    return es != nullptr && es->currentSelectedGameObject() == &gameObject();
}

void Selectable::Select() {
    if (EventSystem *es = EventSystem::current())
        es->SetSelectedGameObject(&gameObject());
}

void Selectable::ApplyTint() {
    Graphic *g = targetGraphic.get();
    if (g == nullptr)
        return;
    // The order sets the priority. A press shows only while the pointer is inside: dragging off
    // falls back to the selected or normal colour, and coming back with the button held shows
    // pressed again.
    if (!interactable)
        g->tint = colors.disabledColor;
    else if (pointerDown_ && pointerInside_)
        g->tint = colors.pressedColor;
    else if (pointerInside_)
        g->tint = colors.highlightedColor;
    else if (isSelected())
        g->tint = colors.selectedColor;
    else
        g->tint = colors.normalColor;
}

void Selectable::LateUpdate() {
    ApplyTint();
}

void Selectable::OnPointerEnter(const PointerEventData &) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(const PointerEventData &) {
    pointerInside_ = false;
}

void Selectable::OnPointerDown(const PointerEventData &eventData) {
    if (eventData.button != 0)
        return;
    pointerDown_ = true;
    if (interactable)
        Select();
}

void Selectable::OnPointerUp(const PointerEventData &) {
    pointerDown_ = false;
}

} // namespace Engine
