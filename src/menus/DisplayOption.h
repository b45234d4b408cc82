// The Display panel of the options: fullscreen, VSync, the frame-rate cap and the FPS
// counter, applied at once and stored.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>

namespace Engine {
class Image;
class Text;
class Toggle;
} // namespace Engine

namespace Marrowbeat {

class DisplayOption final : public Engine::Component {
public:
    enum Row { Fullscreen = 0, VSync = 1, Cap = 2, ShowFps = 3, kRows = 4 };

    // The toggles of the rows that are on or off (the cap row has none).
    std::array<Engine::Handle<Engine::Toggle>, kRows> toggles{};
    std::array<Engine::Image *, kRows> plates{};
    Engine::Text *capText = nullptr;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Flips an on/off row, or steps the cap (direction -1 or 1).
    void Change(int row, int direction);

private:
    void Set(int row, bool on);
    void Show();
    int row_ = 0;
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
