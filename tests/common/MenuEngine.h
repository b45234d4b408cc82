// A headless engine for the menu tests: a temporary data folder, an empty scene, frames.
#pragma once

#include "engine/app/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Marrowbeat {

class MenuEngine : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::path(MB_BINARY_DIR) / "menus-tests" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        Engine::AppConfig config;
        config.headless = true;
        config.dataDir = dataDir.string();
        config.assetsDir = (std::filesystem::path(MB_BINARY_DIR) / "assets").string();
        config.loadStartScene = false;
        ASSERT_TRUE(Engine::Application::Init(config));
        Engine::SettingsStore::Unload();
    }

    void TearDown() override {
        Engine::Application::Shutdown();
        Engine::SettingsStore::Unload();
        std::filesystem::remove_all(dataDir);
    }

    // Runs frames of 1/60 s; drawn, so that pointers find what is on screen.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Engine::Application::ForceRenderThisFrame();
            Engine::Application::Step();
        }
    }

    std::filesystem::path dataDir;
};

} // namespace Marrowbeat
