// A headless engine for tests: manual clock, temporary data folder, frames stepped on demand.
#pragma once

#include "engine/app/Application.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MbTest {

// Brings the engine up headless (1/60 s frames on the manual clock, software renderer, no
// audio device) with a fresh persistent data folder; tears it all down again.
class HeadlessEngine final {
public:
    // config.headless and config.dataDir are set here; loadStartScene defaults to false
    // so a test starts in an empty scene.
    explicit HeadlessEngine(Engine::AppConfig config = DefaultConfig());
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine &) = delete;
    HeadlessEngine &operator=(const HeadlessEngine &) = delete;

    static Engine::AppConfig DefaultConfig();

    bool ok() const { return ok_; }
    // Runs frames; stops early (returning false) once the application quits.
    bool Step(int frames = 1);
    const std::string &dataDir() const { return dataDir_; }

    // Registered for the lifetime of this engine only.
    void RegisterScene(int buildIndex, std::string name, Engine::SceneManager::Builder build);

private:
    std::string dataDir_;
    std::string previousData_;
    std::vector<int> registered_;
    bool ok_ = false;
};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    bool Step(int frames = 1) { return engine_->Step(frames); }
    HeadlessEngine &engine() { return *engine_; }
    const std::string &dataDir() const { return engine_->dataDir(); }

    std::unique_ptr<HeadlessEngine> engine_;
};

} // namespace MbTest
