// What each stage costs the player, on the game's own path (--play with the bot):
// - song start: wall time from the gameplay scene's load to the first beat of the count-in,
//   for every built-in song, then again for a retry of the same song (what a player waits
//   for after "Retry"); headless, so the time is loading, not drawing;
// - a gameplay frame drawn by the software renderer at 1280x720, five seconds into the
//   first song of each week, with the stage's effects as they play.
//   bench_StageBench [--song TITLE]
#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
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

// Milliseconds a frame of drawing takes, the song running underneath.
double TimeGameplayFrames() {
    for (int frame = 0; frame < 300; ++frame)
        Engine::Application::Step();
    constexpr int kFrames = 60;
    double total = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Engine::Application::Step();
        const auto start = Clock::now();
        Engine::RenderSystem::RenderFrame();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    return total / kFrames;
}

} // namespace

int main(int argc, char **argv) {
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--song" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_StageBench [--song TITLE]\n");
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
    std::printf("%-6s %-24s %10s %10s %16s %14s\n", "week", "song", "first ms", "retry ms",
                "retry decodes", "frame ms");
    double worst = 0, worstFrame = 0;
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
        // The stage's drawing, once a week (every song of a week plays on its stage).
        const double frame = e.index == 0 && retry >= 0 ? TimeGameplayFrames() : -1.0;
        if (frame > 0)
            worstFrame = std::max(worstFrame, frame);
        std::printf("%-6d %-24s %10.1f %10.1f %16llu", e.week, title.c_str(), first, retry,
                    static_cast<unsigned long long>(retryDecodes));
        if (frame > 0)
            std::printf(" %14.2f", frame);
        std::printf("\n");
        std::fflush(stdout);
        failed = failed || first < 0 || retry < 0;
        worst = std::max(worst, std::max(first, retry));
    }
    std::printf("slowest start: %.1f ms (goal 250 ms, baseline about 800 ms)%s\n", worst,
                failed ? "; some songs never reached the count-in" : "");
    std::printf("slowest software-rendered gameplay frame at 1280x720: %.2f ms (goal 8 ms, "
                "baseline 14.5 ms)\n",
                worstFrame);
    Engine::Application::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return failed ? 1 : 0;
}
