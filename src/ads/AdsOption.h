// The "Ads" choice of the options panel: a check box that turns the ads on and off.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Engine {
class Toggle;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class AdsOption final : public Engine::Component {
public:
    Engine::Handle<Engine::Toggle> toggle;

    // The check box with its "Ads" label, under the options panel.
    static AdsOption &Build(Engine::Transform *optionsPanel);

    void OnEnable() override;
    // Stores the choice; off also takes the banner and any interstitial away at once.
    void SetAds(bool on);

private:
    bool listening_ = false;
};

} // namespace Marrowbeat
