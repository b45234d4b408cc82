// The engine brought up headless for a bench, in a data folder of its own that goes with it.
#pragma once

#include "engine/app/Application.h"
#include "engine/log/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace MbBench {

class HeadlessEngine final {
public:
    // `withContent`: the built-in songs, stages and singers the build made.
    explicit HeadlessEngine(const char *name, bool withContent = false) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a temporary data folder\n");
            return;
        }
        dir_ = pattern;
        Engine::Log::SetEchoToStderr(false);
        Engine::AppConfig config;
        config.headless = true;
        config.loadStartScene = false;
        config.dataDir = dir_;
        if (withContent)
            config.assetsDir = std::string(MB_BINARY_DIR) + "/assets";
        ok = Engine::Application::Init(config);
        if (!ok)
            std::fprintf(stderr, "the engine did not start\n");
    }
    ~HeadlessEngine() {
        Engine::Application::Shutdown();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    HeadlessEngine(const HeadlessEngine &) = delete;
    HeadlessEngine &operator=(const HeadlessEngine &) = delete;

    bool ok = false;

private:
    std::string dir_;
};

} // namespace MbBench
