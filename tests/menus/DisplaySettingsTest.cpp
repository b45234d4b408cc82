/*
 * Checks how display settings travel from the settings store to the running application. Store
 * writes a set of values, and LoadStored reads them back, replaces unusable ones and applies the
 * result to the window, the frame cap and the FPS counter. That state outlives a test, so the
 * fixture applies the defaults afterwards.
 */
#include "menus/DisplaySettings.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/FpsCounter.h"

#include "common/EngineFixture.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

class DisplaySettingsTest : public MbTest::EngineFixture {
protected:
    void TearDown() override {
        DisplaySettings{}.Apply();
        EngineFixture::TearDown();
    }
};

TEST_F(DisplaySettingsTest, CapChoicesWrapAndHaveLabels) {
    EXPECT_EQ(DisplaySettings::NextCap(60, 1), 120);
    EXPECT_EQ(DisplaySettings::NextCap(240, 1), 0);
    EXPECT_EQ(DisplaySettings::NextCap(0, 1), 60);
    EXPECT_EQ(DisplaySettings::NextCap(60, -1), 0);
    // 75 is not one of the choices; stepping on from it gives 60, just as stepping from 0 does.
    EXPECT_EQ(DisplaySettings::NextCap(75, 1), 60);
    EXPECT_EQ(DisplaySettings::CapLabel(0), "Unlimited");
    EXPECT_EQ(DisplaySettings::CapLabel(144), "144");
}

TEST_F(DisplaySettingsTest, StoredValuesAreAppliedAndBadOnesTakeTheirDefaults) {
    DisplaySettings{true, false, 144, true}.Store();
    DisplaySettings::LoadStored();
    EXPECT_TRUE(Engine::Application::isFullscreen());
    EXPECT_FALSE(Engine::Application::vsync());
    EXPECT_EQ(Engine::Application::frameRateCap(), 144);
    EXPECT_TRUE(FpsCounter::shown());
    // F11 anywhere: the change is kept.
    Engine::Application::ToggleFullscreen();
    // The fallback of -1 is neither on nor off, so a missing key would fail here.
    EXPECT_EQ(Engine::SettingsStore::GetInt("fullscreen", -1), 0);

    Engine::SettingsStore::SetInt("fpsCap", 75);
    Engine::SettingsStore::SetString("vsync", "on");
    Engine::Log::Capture capture;
    DisplaySettings::LoadStored();
    EXPECT_EQ(DisplaySettings::current().fpsCap, 0);
    EXPECT_TRUE(DisplaySettings::current().vsync);
    EXPECT_TRUE(capture.Contains("setting \"fpsCap\" is not one of"));
    EXPECT_TRUE(capture.Contains("setting \"vsync\" is not an integer"));
}

} // namespace
} // namespace Marrowbeat
