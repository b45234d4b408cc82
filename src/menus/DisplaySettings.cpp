/*
 * Keeps one shared set of display settings in step with the application and the settings store.
 * LoadStored fills and applies it, then listens for fullscreen changes made elsewhere. Code that
 * edits current() has to call Apply and Store itself, and then SettingsStore::Save, because Store
 * only sets the values.
 */
#include "menus/DisplaySettings.h"

#include "core/SettingRead.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/FpsCounter.h"

#include <algorithm>

namespace Marrowbeat {

DisplaySettings &DisplaySettings::current() {
    static DisplaySettings settings;
    return settings;
}

void DisplaySettings::LoadStored() {
    DisplaySettings &d = current();
    d.fullscreen = SettingRead::Flag("fullscreen", false);
    d.vsync = SettingRead::Flag("vsync", true);
    const int cap = SettingRead::Int("fpsCap", 0, 0, 1000);
    // A number can lie between 0 and 1000 and still not be a choice: 100 is replaced by 0,
    // unlimited.
    if (std::find(kCaps.begin(), kCaps.end(), cap) == kCaps.end()) {
        Engine::Log::Warning("setting \"fpsCap\" is not one of 60, 120, 144, 240 or 0; using 0");
        d.fpsCap = 0;
    } else {
        d.fpsCap = cap;
    }
    d.showFps = SettingRead::Flag("showFps", false);
    d.Apply();
    // F11 and Alt+Enter change fullscreen anywhere: what they leave is kept too.
    Engine::Application::SetFullscreenListener([](bool on) {
        DisplaySettings &now = current();
        // When the change comes from Apply, the setting already has the new value, so nothing is
        // written again.
        if (now.fullscreen != on) {
            now.fullscreen = on;
            now.Store();
            Engine::SettingsStore::Save();
        }
    });
}

void DisplaySettings::Apply() const {
    Engine::Application::SetFullscreen(fullscreen);
    // VSync is passed on only when it differs, so changing another setting does not set it again.
    if (Engine::Application::vsync() != vsync) {
        Engine::Application::SetVSync(vsync);
    }
    Engine::Application::SetFrameRateCap(fpsCap);
    FpsCounter::Show(showFps);
}

void DisplaySettings::Store() const {
    Engine::SettingsStore::SetInt("fullscreen", fullscreen ? 1 : 0);
    Engine::SettingsStore::SetInt("vsync", vsync ? 1 : 0);
    Engine::SettingsStore::SetInt("fpsCap", fpsCap);
    Engine::SettingsStore::SetInt("showFps", showFps ? 1 : 0);
}

int DisplaySettings::NextCap(int cap, int direction) {
    const auto it = std::find(kCaps.begin(), kCaps.end(), cap);
    if (it == kCaps.end()) {
        return kCaps.front();
    }
    const int n = static_cast<int>(kCaps.size());
    const int i = static_cast<int>(it - kCaps.begin());
    // In C++ -1 % 5 is -1, so n is added before the second remainder: one step back from index 0
    // gives 4, the last choice.
    return kCaps[static_cast<std::size_t>(((i + (direction < 0 ? -1 : 1)) % n + n) % n)];
}

std::string DisplaySettings::CapLabel(int cap) {
    return cap <= 0 ? std::string("Unlimited") : std::to_string(cap);
}

} // namespace Marrowbeat
