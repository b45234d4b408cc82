// A fresh temporary folder per test, used as the persistent data folder, removed afterwards.
#pragma once

#include "engine/core/Paths.h"
#include "engine/store/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace MbTest {

class ServicesTempFolder final {
public:
    // With asDataFolder the folder becomes the persistent data folder for the test's lifetime.
    explicit ServicesTempFolder(bool asDataFolder = true) : usesData(asDataFolder) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mb-services-XXXXXX").string();
        if (char *made = ::mkdtemp(pattern.data())) {
            folder = made;
        }
        if (usesData) {
            previousData = Engine::Paths::PersistentDataPathSetting();
            Engine::SettingsStore::Unload();
            Engine::Paths::SetPersistentDataPath(folder);
        }
    }
    ~ServicesTempFolder() {
        if (usesData) {
            Engine::SettingsStore::Unload();
            Engine::Paths::SetPersistentDataPath(previousData);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ServicesTempFolder(const ServicesTempFolder &) = delete;
    ServicesTempFolder &operator=(const ServicesTempFolder &) = delete;

    const std::string &path() const { return folder; }
    std::string File(const std::string &name) const { return folder + "/" + name; }

private:
    std::string folder;
    std::string previousData;
    bool usesData;
};

} // namespace MbTest
