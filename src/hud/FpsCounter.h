// The FPS counter: a small line in the top right corner of every scene, when asked for.
#pragma once

#include "engine/scene/Component.h"

namespace Engine {
class Text;
} // namespace Engine

namespace Marrowbeat {

class FpsCounter final : public Engine::Component {
public:
    Engine::Text *label = nullptr;

    // Makes the counter (once, kept across scene loads) and shows or hides it.
    static void Show(bool on);
    static bool shown();

    void Update() override;

private:
    int frames_ = 0;
    double since_ = 0.0;
};

} // namespace Marrowbeat
