// The headless engine used by tests of every area.
#include "common/EngineFixture.h"

#include "engine/core/Paths.h"
#include "engine/store/SettingsStore.h"
#include "engine/time/Time.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace MbTest {

Engine::AppConfig HeadlessEngine::DefaultConfig() {
    Engine::AppConfig c;
    c.headless = true;
    c.loadStartScene = false;
    return c;
}

HeadlessEngine::HeadlessEngine(Engine::AppConfig config) {
    // mkdtemp replaces the six X characters inside this buffer, so it needs a writable string and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "mb-engine-XXXXXX").string();
    if (char *made = ::mkdtemp(pattern.data())) {
        dataDir_ = made;
    }
    // Read before Init is handed the new folder, so that the destructor can put the old setting
    // back.
    previousData_ = Engine::Paths::PersistentDataPathSetting();
    Engine::SettingsStore::Unload();
    config.headless = true;
    config.dataDir = dataDir_;
    ok_ = Engine::Application::Init(config);
}

// Shuts the application down first, then puts back the process-wide state a test may have changed:
// scene registrations, time scale, loaded settings and data path. The temporary folder goes last,
// when nothing above still needs it.
HeadlessEngine::~HeadlessEngine() {
    Engine::Application::Shutdown();
    for (int index : registered_) {
        Engine::SceneManager::Unregister(index);
    }
    Engine::Time::timeScale = 1.0f;
    Engine::SettingsStore::Unload();
    Engine::Paths::SetPersistentDataPath(previousData_);
    // With an error code remove_all reports failure without a filesystem exception, which would
    // end the process if it left a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

bool HeadlessEngine::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (!Engine::Application::Step()) {
            return false;
        }
    }
    return true;
}

void HeadlessEngine::RegisterScene(int buildIndex, std::string name,
                                   Engine::SceneManager::Builder build) {
    Engine::SceneManager::Register(buildIndex, std::move(name), std::move(build));
    registered_.push_back(buildIndex);
}

void EngineFixture::SetUp() {
    engine_ = std::make_unique<HeadlessEngine>();
    ASSERT_TRUE(engine_->ok()) << "the headless engine did not start";
}

void EngineFixture::TearDown() {
    engine_.reset();
}

} // namespace MbTest
