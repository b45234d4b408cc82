// The Scroll panel of the options: the scroll speed (the chart's own or 1.0 … 4.0) and
// downscroll, stored and used from the next song.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Image;
class Text;
class Toggle;
} // namespace Engine

namespace Marrowbeat {

class ScrollOption final : public Engine::Component {
public:
    Engine::Text *speedText = nullptr;
    Engine::Handle<Engine::Toggle> downscrollToggle;
    Engine::Image *speedPlate = nullptr;
    Engine::Image *downscrollPlate = nullptr;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // One step of the speed (direction -1 or 1).
    void StepSpeed(int direction);
    void SetDownscroll(bool on);

private:
    void Show();
    int row_ = 0;
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
