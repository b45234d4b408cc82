// Fuzz target: the settings file. Whatever it holds, loading keeps what reads, and the file
// a save then writes reads back with no bad line.
#include "FuzzInput.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool quiet = [] {
        Engine::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(MbFuzz::Folder(), ec);
    fs::create_directories(MbFuzz::Folder(), ec);
    Engine::Paths::SetPersistentDataPath(MbFuzz::Folder());
    MbFuzz::WriteInput(data, size, "settings.txt");
    Engine::SettingsStore::Load();
    // A value with every awkward character, so that the save always writes the file.
    std::string awkward(reinterpret_cast<const char *>(data), size < 16 ? size : 16);
    Engine::SettingsStore::SetString("fuzz\tkey\n\\", awkward);
    if (Engine::SettingsStore::Save()) {
        Engine::Log::Capture capture;
        Engine::SettingsStore::Load();
        if (capture.Count(Engine::LogLevel::Warning) != 0 ||
            capture.Count(Engine::LogLevel::Error) != 0 ||
            Engine::SettingsStore::GetString("fuzz\tkey\n\\") != awkward) {
            __builtin_trap();
        }
    }
    return 0;
}
