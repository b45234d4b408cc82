#include "ads/AdsOption.h"

#include "ads/AdSettings.h"
#include "ads/InterstitialManager.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Toggle.h"
#include "menus/MenuWidgets.h"

namespace Marrowbeat {

AdsOption &AdsOption::Build(Engine::Transform *optionsPanel) {
    auto &box = MenuWidgets::MakeToggle("AdsOption", optionsPanel, {0.0f, 1.0f}, {90, -150},
                                        "Ads (banner and pages)");
    auto &option = box.gameObject().AddComponent<AdsOption>();
    option.toggle = Engine::Handle<Engine::Toggle>(&box);
    return option;
}

void AdsOption::OnEnable() {
    auto *box = toggle.get();
    if (box == nullptr) {
        return;
    }
    if (!listening_) {
        box->onValueChanged.AddListener([self = Engine::Handle<AdsOption>(this)](bool on) {
            if (auto *o = self.get()) {
                o->SetAds(on);
            }
        });
        listening_ = true;
    }
    box->SetIsOnWithoutNotify(AdSettings::Enabled());
}

void AdsOption::SetAds(bool on) {
    AdSettings::SetEnabled(on);
    Engine::Log::Info(std::string("options: ads ") + (on ? "on" : "off"));
    if (!on) {
        if (auto *manager = InterstitialManager::Instance;
            manager != nullptr && manager->showing()) {
            manager->CloseInterstitial();
        }
    }
}

} // namespace Marrowbeat
