// The "Ads" row of the options: a sub-panel with one switch that turns the ads on and off.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>

namespace Engine {
class GameObject;
class Toggle;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class AdsOption final : public Engine::Component {
public:
    Engine::Handle<Engine::Toggle> toggle;
    // The options' scroll sound, played when the switch turns (the options menu installs it).
    static std::function<void()> playScrollSound;

    // The sub-panel (hidden until its row opens it), under the options panel.
    static Engine::GameObject &BuildPanel(Engine::Transform &optionsPanel);

    void OnEnable() override;
    void Update() override;
    // Stores the choice; off also takes a page that is showing away at once.
    void SetAds(bool on);

private:
    bool listening_ = false;
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
