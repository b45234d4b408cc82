// The song-time bar: how much of the instrumental is left, as a bar and as "m:s".
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {
class Slider;
class Text;
} // namespace Engine

namespace Marrowbeat {

class SongTimeBar final : public Engine::Component {
public:
    // The remaining time last shown, in whole milliseconds.
    static std::int64_t ts;
    Engine::Text *timeText = nullptr;
    Engine::Slider *timeBar = nullptr;

    void Update() override;
};

} // namespace Marrowbeat
