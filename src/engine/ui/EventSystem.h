// Keeps track of the selected UI widget and moves the selection with the keyboard.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {

class Selectable;

// Pointer events reach widgets through the engine's pointer dispatch (every Graphic is a
// pointer target); the event system adds the selection: a widget pressed with a pointer
// becomes selected, and while one is selected the arrow keys move the selection to the
// nearest widget in that direction and Return submits it (when sendNavigationEvents).
class EventSystem final : public Component {
public:
    EventSystem();
    ~EventSystem() override;

    bool sendNavigationEvents = true;
    Handle<GameObject> firstSelectedGameObject;

    // The live event system (the last one enabled); nullptr if none.
    static EventSystem *current();

    GameObject *currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject *object);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Selects the nearest interactable widget in a screen direction (x right, y down).
    bool MoveSelection(float dx, float dy);

private:
    Handle<GameObject> selected_;
};

} // namespace Engine
