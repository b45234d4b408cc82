// The Timing panel of the options: "Audio offset" and "Visual offset" (whole ms, -300 to
// +300, stored at once) and "Calibrate", which opens the Calibrate screen.
#pragma once

#include "engine/scene/Component.h"

#include <array>

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace Marrowbeat {

class TimingOption final : public Engine::Component {
public:
    enum Row { Audio = 0, Visual = 1, Calibrate = 2, kRows = 3 };
    std::array<Engine::Text *, 2> values{};
    std::array<Engine::Image *, kRows> plates{};

    void OnEnable() override;
    void Update() override;

    // One step of an offset row (by ms, negative down).
    void Change(int row, int ms);
    void OpenCalibrate();

private:
    void Show();
    int row_ = 0;
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
