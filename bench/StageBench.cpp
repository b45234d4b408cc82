// What each stage costs the player, on the game's own path (--play with the bot):
// - song start: wall time from the gameplay scene's load to the first beat of the count-in,
//   for every built-in song: cold (nothing loaded before, as the first song of a session or
//   of a new stage), as the next song of its week (what the previous one loaded is kept),
//   and as a retry (what a player waits for after "Retry"); headless, so the time is
//   loading, not drawing. "at 60 Hz" adds the frames a display at 60 Hz would wait for:
//   each frame of the cold start counts at least 1/60 s;
// - a gameplay frame drawn by the software renderer at 1280x720, five seconds into the
//   first song of each week, with the stage's effects as they play.
//   bench_StageBench [--song TITLE] [--runs N]  (N cold starts a song, default 3)
#include "HeadlessEngine.h"
#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Texture.h"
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
#include <vector>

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

struct Start {
    double ms = -1.0;      // wall time; negative when the count-in never came
    double pacedMs = -1.0; // the same with every frame at least 1/60 s
    int frames = 0;
};

Start TimeSongStart() {
    Start out;
    const auto start = Clock::now();
    double paced = 0;
    Engine::SceneManager::LoadScene(1);
    // The first frame loads the scene; a song that cannot start gives up after 10 s of frames.
    for (int frame = 0; frame < 600; ++frame) {
        const auto frameStart = Clock::now();
        Engine::Application::Step();
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        paced += std::max(ms, 1000.0 / 60.0);
        if (CountInStarted()) {
            out.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            out.pacedMs = paced;
            out.frames = frame + 1;
            return out;
        }
    }
    return out;
}

constexpr int kEmptyScene = 999;

// Leaves the song for an empty scene and lets go of everything kept, so that the next start
// decodes every image and clip again.
void DropEverythingLoaded() {
    Engine::SceneManager::LoadScene(kEmptyScene);
    Engine::Application::Step();
    Engine::Texture::StopKeepingShared();
    Engine::AudioClip::StopKeepingShared();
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
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--song" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            runs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_StageBench [--song TITLE] [--runs N]\n");
            return 2;
        }
    }
    RegisterScenes();
    MbBench::HeadlessEngine engine("mb-songstart-bench", true);
    if (!engine.ok)
        return 1;
    Engine::SceneManager::Register(kEmptyScene, "bench-empty", [](Engine::Scene &) {});
    std::printf("song start, gameplay scene load to the first count-in beat (goal <= 250 ms; "
                "641-914 ms cold before the decode and cache work)\n");
    std::printf("cold: median of %d starts after everything loaded was let go (best beside it)\n",
                runs);
    std::printf("%-5s %-13s %8s %8s %9s %7s %7s %9s %8s %8s %8s\n", "week", "song", "cold ms",
                "best ms", "at 60 Hz", "frames", "decodes", "next ms", "retry ms", "retry",
                "frame ms");
    std::printf("%-5s %-13s %8s %8s %9s %7s %7s %9s %8s %8s %8s\n", "", "", "", "", "", "", "",
                "in week", "", "decodes", "");
    double worst = 0, worstPaced = 0, worstFrame = 0;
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
        // Straight after the previous song of the week (still on screen), as story mode goes on.
        const Start next = e.index > 0 && only.empty() ? TimeSongStart() : Start{};
        // Cold starts vary most with what else the machine runs: the median of several.
        std::vector<Start> colds;
        uint64_t decodes = 0;
        for (int run = 0; run < runs; ++run) {
            DropEverythingLoaded();
            const uint64_t before = Engine::ImageDecodeCount();
            colds.push_back(TimeSongStart());
            decodes = Engine::ImageDecodeCount() - before;
        }
        std::sort(colds.begin(), colds.end(),
                  [](const Start &a, const Start &b) { return a.ms < b.ms; });
        const Start cold = colds[colds.size() / 2];
        const double best = colds.front().ms;
        const uint64_t beforeRetry = Engine::ImageDecodeCount();
        const Start retry = TimeSongStart();
        const uint64_t retryDecodes = Engine::ImageDecodeCount() - beforeRetry;
        // The stage's drawing, once a week (every song of a week plays on its stage).
        const double frame = e.index == 0 && retry.ms >= 0 ? TimeGameplayFrames() : -1.0;
        if (frame > 0)
            worstFrame = std::max(worstFrame, frame);
        std::printf("%-5d %-13s %8.1f %8.1f %9.1f %7d %7llu", e.week, title.c_str(), cold.ms, best,
                    cold.pacedMs, cold.frames, static_cast<unsigned long long>(decodes));
        if (e.index > 0 && only.empty())
            std::printf(" %9.1f", next.ms);
        else
            std::printf(" %9s", "-");
        std::printf(" %8.1f %8llu", retry.ms, static_cast<unsigned long long>(retryDecodes));
        if (frame > 0)
            std::printf(" %8.2f", frame);
        std::printf("\n");
        std::fflush(stdout);
        failed =
            failed || cold.ms < 0 || retry.ms < 0 || (e.index > 0 && only.empty() && next.ms < 0);
        worst = std::max({worst, cold.ms, retry.ms, next.ms});
        worstPaced = std::max(worstPaced, cold.pacedMs);
    }
    std::printf("slowest start: %.1f ms wall, %.1f ms at 60 Hz (goal 250 ms, baseline 641-914 ms "
                "cold)%s\n",
                worst, worstPaced, failed ? "; some songs never reached the count-in" : "");
    std::printf("slowest software-rendered gameplay frame at 1280x720: %.2f ms (goal 8 ms, "
                "baseline 14.5 ms)\n",
                worstFrame);
    return failed ? 1 : 0;
}
