// The message shown when a song cannot start (its music does not load, its chart is
// broken): on screen over a dark plate for a few seconds, then back to the menu.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

#include <string>

namespace Engine {
class Animator;
class GameObject;
class Text;
} // namespace Engine

namespace Marrowbeat {

class SongNotice final : public Engine::Component {
public:
    static SongNotice *instance;

    // Shown while the notice is up; hidden until then.
    Engine::GameObject *panel = nullptr;
    Engine::Text *title = nullptr;
    Engine::Text *detail = nullptr;
    // The screen fade, fired before the menu loads.
    Engine::Animator *blackFade = nullptr;
    // How long the notice stays before the fade, in seconds of real time.
    float holdSeconds = 3.0f;

    void Awake() override;
    void OnDestroy() override;

    // Logs "The song \"SONG\" cannot start: REASON", shows the notice and returns to the
    // menu. Nothing of the song is saved. A second call while one runs only logs.
    static void Refuse(const std::string &song, const std::string &reason,
                       const std::string &shown);

    bool isShowing() const { return showing_; }

private:
    Engine::Routine BackToMenu();
    bool showing_ = false;
};

} // namespace Marrowbeat
