/*
 * Enlarges the selected entry's text and publishes its id through PauseScreen::btnId, which
 * ClickOk later acts on.
 */
#include "hud/PauseItem.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "hud/PauseScreen.h"

namespace Marrowbeat {

// Keeps the unscaled size, so Update always scales from it and the text cannot grow frame by
// frame: 40 stays 60 while selected.
void PauseItem::Awake() {
    if (text == nullptr) {
        text = GetComponent<Engine::Text>();
    }
    if (text != nullptr) {
        fontSize = static_cast<float>(text->fontSize);
    }
}

void PauseItem::Update() {
    if (freeplay == nullptr || text == nullptr) {
        return;
    }
    if (freeplay->selectedItem == id) {
        text->fontSize = static_cast<int>(1.5f * fontSize);
        PauseScreen::btnId = id;
    } else {
        text->fontSize = static_cast<int>(fontSize);
    }
}

} // namespace Marrowbeat
