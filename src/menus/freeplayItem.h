// One entry of the freeplay list: a song, where it lives and its last statistics.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "formats/PlayerStat.h"

#include <optional>
#include <string>

namespace Engine {
class Text;
}

namespace Marrowbeat {

class FreeplayMenu;

class freeplayItem final : public Engine::Component {
public:
    Engine::Handle<FreeplayMenu> freeplay;
    std::string songName;
    std::string songPath;
    std::optional<PlayerStat> songStats;
    // The entry's place in the list (its index in the panel's items).
    int itemId = 0;
    Engine::Handle<Engine::Text> text;
    float fontSize = 0.0f;
    // Raised by the on-screen OK button; the selected entry takes it.
    static inline bool isOkSlicked = false;

    void Start() override;
    void Update() override;
    // Touch: a tap on the selected entry plays it, a tap on another selects it.
    void OnPointerClick(const Engine::PointerEventData &eventData) override;

    void LoadSong(Engine::Text &songNameLabel);
    void FreePlayClickOk();
    Engine::Routine ActuallyLoadSong(std::string name);
};

} // namespace Marrowbeat
