// Song start: wall time from the gameplay scene's load to the first beat of the count-in, for
// every built-in song as --play starts it, then again for a retry of the same song (what a
// player waits for after "Retry"). Headless, so the time is loading, not drawing.
//   bench_SongStartBench [--song TITLE]
#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/LoadSong.h"
#include "hud/Countdown.h"
#include "hud/Player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Marrowbeat {
void RegisterScenes();
} // namespace Marrowbeat

namespace {

using namespace Marrowbeat;
using Clock = std::chrono::steady_clock;

bool CountInStarted() {
    LoadSong *song = LoadSong::instance;
    return song != nullptr && song->countdown != nullptr && song->countdown->hasCoundDownStarted;
}

// Milliseconds until the count-in's first beat; negative when it never came.
double TimeSongStart() {
    const auto start = Clock::now();
    Engine::SceneManager::LoadScene(1);
    // The first frame loads the scene; a song that cannot start gives up after 10 s of frames.
    for (int frame = 0; frame < 600; ++frame) {
        Engine::Application::Step();
        if (CountInStarted())
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return -1.0;
}

} // namespace

int main(int argc, char **argv) {
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--song" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_SongStartBench [--song TITLE]\n");
            return 2;
        }
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mb-songstart-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary data folder\n");
        return 1;
    }
    Engine::Log::SetEchoToStderr(false);
    RegisterScenes();
    Engine::AppConfig config;
    config.headless = true;
    config.loadStartScene = false;
    config.dataDir = pattern;
    config.assetsDir = std::string(MB_BINARY_DIR) + "/assets";
    if (!Engine::Application::Init(config)) {
        std::fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    std::printf("song start, gameplay scene load to the first count-in beat (goal <= 250 ms; "
                "about 800 ms before the decode and cache work)\n");
    std::printf("%-6s %-24s %10s %10s %16s\n", "week", "song", "first ms", "retry ms",
                "retry decodes");
    double worst = 0;
    bool failed = false;
    for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
        const BuiltInSongTable::Entry &e = BuiltInSongTable::At(i);
        const std::string title(e.title);
        if (!only.empty() && title != only)
            continue;
        GlobalDataRudiv::isStoryMode = false;
        GlobalDataRudiv::songNameToLoad = title;
        GlobalDataRudiv::selectedDifficulty = Diffuculty::Normal;
        Player::demoMode = true;
        const double first = TimeSongStart();
        const uint64_t decodes = Engine::ImageDecodeCount();
        const double retry = TimeSongStart();
        const uint64_t retryDecodes = Engine::ImageDecodeCount() - decodes;
        std::printf("%-6d %-24s %10.1f %10.1f %16llu\n", e.week, title.c_str(), first, retry,
                    static_cast<unsigned long long>(retryDecodes));
        std::fflush(stdout);
        failed = failed || first < 0 || retry < 0;
        worst = std::max(worst, std::max(first, retry));
    }
    std::printf("slowest start: %.1f ms (goal 250 ms, baseline about 800 ms)%s\n", worst,
                failed ? "; some songs never reached the count-in" : "");
    Engine::Application::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return failed ? 1 : 0;
}
