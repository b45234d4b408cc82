/*
 * Builds the options sub-panel that turns ads on and off, and runs it while it is open. BuildPanel
 * hands the toggle to the component, and OnEnable loads the stored setting into it. A change of
 * the toggle, from the keys in Update or otherwise, goes through its listener to SetAds, which
 * stores the choice and passes it on to the running ad objects.
 */
#include "ads/AdsOption.h"

#include "ads/AdSettings.h"
#include "ads/InterstitialManager.h"
#include "ads/IronSourceDemoScript.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "widgets/MenuWidgets.h"

namespace Marrowbeat {

namespace Key = Engine::KeyCode;
using W = MenuWidgets;

std::function<void()> AdsOption::playScrollSound;

Engine::GameObject &AdsOption::BuildPanel(Engine::Transform &optionsPanel) {
    Engine::GameObject &panel = W::SubPanel(&optionsPanel, "AdsPanel", "Ads",
                                            "Left / Right or Space to switch, Return when done");
    auto &option = panel.AddComponent<AdsOption>();
    Engine::Transform *p = &panel.transform();
    auto &box =
        W::MakeToggle("AdsToggle", p, {0.0f, 0.0f}, {290, 420}, "Show ads (banner and pages)");
    option.toggle = Engine::Handle<Engine::Toggle>(&box);
    Engine::GameObject &note = W::Node("AdsNote", p, {0.5f, 0.0f}, {0, 300}, {1000, 80});
    auto &text =
        W::AddText(note, "Off: no banner and no pages, and skipping a lost song needs no ad.", 26,
                   Engine::Color(0.8f, 0.78f, 0.75f, 1.0f),
                   static_cast<int>(Engine::TextAnchor::MiddleCenter));
    text.wrap = true;
    return panel;
}

void AdsOption::OnEnable() {
    // Opened in frame 500, the panel takes keys from frame 501 on.
    openedFrame_ = Engine::Time::frameCount;
    auto *box = toggle.get();
    if (box == nullptr) {
        return;
    }
    // The panel can be enabled many times; a second listener would run SetAds twice for one
    // switch.
    if (!listening_) {
        box->onValueChanged.AddListener([self = Engine::Handle<AdsOption>(this)](bool on) {
            if (auto *o = self.get()) {
                o->SetAds(on);
            }
        });
        listening_ = true;
    }
    // Showing the stored value is not a change by the player, so SetAds must not run for it.
    box->SetIsOnWithoutNotify(AdSettings::Enabled());
}

void AdsOption::Update() {
    // The key that opened the panel does not also work in it.
    if (Engine::Time::frameCount == openedFrame_) {
        return;
    }
    using Engine::Input;
    // One condition for all four keys: two pressed in the same frame flip the box once, not back
    // again.
    if (Input::GetKeyDown(Key::LeftArrow) || Input::GetKeyDown(Key::RightArrow) ||
        Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::W)) {
        if (auto *box = toggle.get()) {
            box->SetIsOn(!box->isOn());
            if (playScrollSound) {
                playScrollSound();
            }
        }
    }
    if (Input::GetKeyDown(Key::Return)) {
        gameObject().SetActive(false);
    }
}

// Stores the setting first, so whatever the calls below read from AdSettings is already the new
// value.
void AdsOption::SetAds(bool on) {
    AdSettings::SetEnabled(on);
    Engine::Log::Info(std::string("options: ads ") + (on ? "on" : "off"));
    if (auto *manager = InterstitialManager::Instance) {
        manager->AdsSwitched(on);
    }
    if (auto *mediation = IronSourceDemoScript::instace; mediation != nullptr && on) {
        mediation->StartSdk();
    }
}

} // namespace Marrowbeat
