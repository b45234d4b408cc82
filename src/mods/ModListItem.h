// One card of the mods list: icon, title, description, the four ticks, and why a mod was
// skipped.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Image;
class Text;
class Toggle;
} // namespace Engine

namespace Marrowbeat {

struct ModCard;

class ModListItem final : public Engine::Component {
public:
    Engine::Handle<Engine::Image> icon;
    Engine::Handle<Engine::Text> title;
    Engine::Handle<Engine::Text> description;
    Engine::Handle<Engine::Toggle> hasCustomCharacter;
    Engine::Handle<Engine::Toggle> hasCustomSongs;
    Engine::Handle<Engine::Toggle> hasCustomWeeks;
    Engine::Handle<Engine::Toggle> hasCustomStages;
    // Shown on the card of a mod the game skipped: the file and the reason.
    Engine::Handle<Engine::Text> problem;

    // Fills the fields from a card of the last mod scan.
    void Show(const ModCard &card);
};

} // namespace Marrowbeat
