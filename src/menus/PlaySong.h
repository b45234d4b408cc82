// A button's song loader that keeps the current mode, difficulty and song folder.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace Engine {
class Text;
}

namespace Marrowbeat {

class FreeplayMenu;

class PlaySong final : public Engine::Component {
public:
    Engine::Handle<FreeplayMenu> freeplay;

    void Awake() override;
    void LoadSong(Engine::Text &songName);
    Engine::Routine ActuallyLoadSong(std::string name);
};

} // namespace Marrowbeat
