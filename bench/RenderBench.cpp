// What drawing costs on the renderer a headless game draws with (the software renderer at
// 1280x720), in one run, each figure beside its goal:
// - a gameplay frame of every built-in stage with its effects on: the song of the week that
//   switches the stage's scenery (where one does), played by the bot through the game's own
//   path, timed over the two windows in which the timed effects fire (5 s and 20 s after the
//   stage starts), each stage drawn by SDL's own software renderer (how it was drawn before)
//   and then by the render device's, in the same run; "worst" is mostly the first frame,
//   which uploads the stage's textures;
// - 2,000 sprites upright, turned, scaled, turned and scaled, and scaled with a new animation
//   frame every frame, with their ratios to upright.
//   bench_RenderBench [--stage WEEK] [--frames-only | --sprites-only]
#include "HeadlessEngine.h"
#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/log/Log.h"
#include "engine/platform/RenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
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
using Engine::Platform::RenderDevice;

constexpr double kFrameGoalMs = 8.0;
constexpr double kFrameBaselineMs = 14.5;
constexpr double kRatioGoal = 2.0;
const size_t kResampleBudget = RenderDevice::resampleStats().budget;
const size_t kAnimationBudget = RenderDevice::resampleStats().animationBudget;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The song that turns a stage's switch on; the other stages play their first song.
std::string SongOfWeek(int week) {
    switch (week) {
    case 6:
        return "Skarn";
    case 7:
        return "Pellor";
    case 9:
        return "Morrow";
    case 10:
        return "Tavin";
    default:
        for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
            const BuiltInSongTable::Entry &e = BuiltInSongTable::At(i);
            if (e.week == week && e.index == 0)
                return std::string(e.title);
        }
        return {};
    }
}

struct FrameFigures {
    double meanMs = -1.0;
    double worstMs = -1.0;
    int frames = 0;
    RenderDevice::ResampleStats cache;
};

// Frames of the song from the gameplay scene's load: the game steps at 60 a second and every
// other frame of each window is drawn and timed.
FrameFigures TimeStage(const std::string &title) {
    GlobalDataRudiv::isStoryMode = false;
    GlobalDataRudiv::songNameToLoad = title;
    GlobalDataRudiv::selectedDifficulty = Diffuculty::Normal;
    Player::demoMode = true;
    Engine::SceneManager::LoadScene(1);
    const struct { int from, to; } windows[] = {{270, 390}, {1170, 1290}};
    FrameFigures f;
    double total = 0;
    const auto before = RenderDevice::resampleStats();
    int frame = 0;
    for (const auto &w : windows) {
        for (; frame < w.to; ++frame) {
            Engine::Application::Step();
            if (frame < w.from || frame % 2 != 0)
                continue;
            const auto start = Clock::now();
            Engine::RenderSystem::RenderFrame();
            const double ms = Ms(start);
            total += ms;
            f.worstMs = std::max(f.worstMs, ms);
            ++f.frames;
        }
    }
    LoadSong *song = LoadSong::instance;
    if (song == nullptr || song->countdown == nullptr || !song->countdown->hasCoundDownStarted)
        return FrameFigures{};
    f.meanMs = f.frames > 0 ? total / f.frames : -1.0;
    f.cache = RenderDevice::resampleStats();
    f.cache.hits -= before.hits;
    f.cache.misses -= before.misses;
    return f;
}

std::shared_ptr<Engine::Texture> Sheet(int seed) {
    std::vector<uint8_t> px(256 * 256 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed) * 40);
        px[i + 1] = static_cast<uint8_t>(i / 3);
        px[i + 2] = static_cast<uint8_t>(200 - seed * 20);
        px[i + 3] = (i / 4) % 5 == 0 ? 0 : 255;
    }
    return Engine::Texture::Create(256, 256, std::move(px), "sheet");
}

// 2,000 sprites of one sheet (four frames, half of them mirrored) on the engine brought up
// headless; false when it did not come up.
bool BuildSprites(bool turned, bool scaled, std::vector<std::shared_ptr<Engine::Sprite>> &frames,
                  std::vector<Engine::SpriteRenderer *> &renderers) {
    Engine::AppConfig config;
    config.headless = true;
    config.loadStartScene = false;
    if (!Engine::Application::Init(config))
        return false;
    auto &cam = Engine::CreateObject("camera");
    cam.AddComponent<Engine::Camera>();
    auto tex = Sheet(0);
    frames.clear();
    renderers.clear();
    for (int k = 0; k < 4; ++k) {
        frames.push_back(
            Engine::Sprite::Create(tex, Engine::Rect(64.0f * k, 256, 64, -64), {0.5f, 1.0f}));
    }
    for (int i = 0; i < 2000; ++i) {
        auto &go = Engine::CreateObject("s");
        go.transform().localPosition = {-6.0f + 12.0f * static_cast<float>((i * 37) % 100) / 100.0f,
                                        -3.2f + 6.4f * static_cast<float>((i * 53) % 100) / 100.0f,
                                        0.0f};
        if (turned)
            go.transform().localEulerZ = static_cast<float>(i % 30);
        if (scaled)
            go.transform().localScale = {1.3f, 1.3f, 1.0f};
        auto &r = go.AddComponent<Engine::SpriteRenderer>();
        r.sprite = frames[static_cast<size_t>(i) % frames.size()];
        r.flipX = i % 2 == 0;
        renderers.push_back(&r);
    }
    return true;
}

enum class Drawn {
    Same,       // every sprite shows the same frame all along (as scenery does)
    Animated,   // every sprite shows the next frame of its four-frame loop every frame
    NothingKept // no copy may be kept: every draw is resampled, as a first draw is
};

// Milliseconds a frame of the 2,000 sprites takes over 40 frames, after a second of frames
// (as in a song after its first second: what stays the same has its kept copy).
double SpriteFrameMs(bool turned, bool scaled, Drawn drawn = Drawn::Same) {
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
    std::vector<Engine::SpriteRenderer *> renderers;
    if (!BuildSprites(turned, scaled, frames, renderers))
        return -1.0;
    if (drawn == Drawn::NothingKept)
        RenderDevice::SetResampleBudget(0, 0);
    int shown = 0;
    // The animation moves on between frames, outside the timed drawing.
    auto nextFrame = [&] {
        if (drawn != Drawn::Animated)
            return;
        ++shown;
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->sprite = frames[(i + static_cast<size_t>(shown)) % frames.size()];
    };
    for (int i = 0; i < 60; ++i) {
        nextFrame();
        Engine::RenderSystem::RenderFrame();
    }
    constexpr int kFrames = 40;
    double ms = 0;
    for (int i = 0; i < kFrames; ++i) {
        nextFrame();
        const auto start = Clock::now();
        Engine::RenderSystem::RenderFrame();
        ms += Ms(start);
    }
    RenderDevice::SetResampleBudget(kResampleBudget, kAnimationBudget);
    Engine::Application::Shutdown();
    return ms / kFrames;
}

bool RunStages(int onlyWeek) {
    MbBench::HeadlessEngine engine("mb-render-bench", true);
    if (!engine.ok)
        return false;
    std::printf("software-rendered gameplay frame at 1280x720, effects on (goal <= %.0f ms; "
                "%.1f ms before); each stage drawn by SDL's software renderer (as before) and by "
                "ours, one after the other\n",
                kFrameGoalMs, kFrameBaselineMs);
    std::printf("%-5s %-12s %9s %9s %9s %7s %9s %9s %9s\n", "week", "song", "SDL ms", "mean ms",
                "worst ms", "frames", "kept MB", "copies", "resampled");
    double worstMean = 0, worstSdl = 0;
    bool ok = true;
    const int weeks = BuiltInSongTable::At(BuiltInSongTable::kSongs - 1).week + 1;
    for (int week = 0; week < weeks; ++week) {
        if (onlyWeek >= 0 && week != onlyWeek)
            continue;
        const std::string title = SongOfWeek(week);
        RenderDevice::SetOwnSoftwareDrawing(false);
        RenderDevice::AttachPlatformRenderer();
        const FrameFigures sdl = TimeStage(title);
        RenderDevice::SetOwnSoftwareDrawing(true);
        RenderDevice::AttachPlatformRenderer();
        const FrameFigures f = TimeStage(title);
        if (f.meanMs < 0 || sdl.meanMs < 0) {
            std::printf("%-5d %-12s never reached the count-in\n", week, title.c_str());
            ok = false;
            continue;
        }
        worstMean = std::max(worstMean, f.meanMs);
        worstSdl = std::max(worstSdl, sdl.meanMs);
        std::printf("%-5d %-12s %9.2f %9.2f %9.2f %7d %9.1f %9llu %9llu\n", week, title.c_str(),
                    sdl.meanMs, f.meanMs, f.worstMs, f.frames,
                    static_cast<double>(f.cache.bytes) / (1 << 20),
                    static_cast<unsigned long long>(f.cache.hits),
                    static_cast<unsigned long long>(f.cache.misses));
        std::fflush(stdout);
    }
    std::printf("slowest stage: %.2f ms a frame (goal %.0f ms; %.2f ms drawn by SDL in this run, "
                "%.1f ms measured before)%s\n",
                worstMean, kFrameGoalMs, worstSdl, kFrameBaselineMs,
                worstMean <= kFrameGoalMs ? "" : "  OVER THE GOAL");
    return ok;
}

void RunSprites() {
    const double upright = SpriteFrameMs(false, false);
    const double turned = SpriteFrameMs(true, false);
    const double scaled = SpriteFrameMs(false, true);
    const double turnedScaled = SpriteFrameMs(true, true);
    const double animated = SpriteFrameMs(false, true, Drawn::Animated);
    const double scaledStraight = SpriteFrameMs(false, true, Drawn::NothingKept);
    if (upright <= 0 || turned <= 0 || scaled <= 0 || turnedScaled <= 0 || animated <= 0 ||
        scaledStraight <= 0) {
        std::printf("2,000 sprites: the engine did not start\n");
        return;
    }
    auto verdict = [](double ratio) { return ratio <= kRatioGoal ? "" : "  OVER THE GOAL"; };
    std::printf("2,000 sprites of 64x64, half mirrored, ms a frame: upright %.2f, turned %.2f, "
                "scaled 1.3x %.2f, turned and scaled 1.3x %.2f\n",
                upright, turned, scaled, turnedScaled);
    std::printf("turned / upright: %.2f (goal <= %.0f; 183 ms / 9 ms before)%s\n", turned / upright,
                kRatioGoal, verdict(turned / upright));
    std::printf("scaled / upright: %.2f (goal <= %.0f; a scaled sprite covers 1.69x the "
                "pixels)%s\n",
                scaled / upright, kRatioGoal, verdict(scaled / upright));
    std::printf("turned and scaled / upright: %.2f (goal <= %.0f; 2.43 before)%s\n",
                turnedScaled / upright, kRatioGoal, verdict(turnedScaled / upright));
    std::printf("scaled, a new animation frame drawn every frame (four-frame loops, each frame "
                "kept at its drawn size from its first draw): %.2f ms, %.2f x upright (goal <= "
                "%.0f; 6.30 before)%s\n",
                animated, animated / upright, kRatioGoal, verdict(animated / upright));
    std::printf("scaled, nothing kept (every draw resampled, as the first draw of a frame or a "
                "sprite zooming is): %.2f ms, %.2f x upright (no goal)\n",
                scaledStraight, scaledStraight / upright);
    const auto kept = RenderDevice::resampleStats();
    std::printf("kept copies' budgets: scenery %.0f MB, animation frames %.0f MB\n",
                static_cast<double>(kept.budget) / (1 << 20),
                static_cast<double>(kept.animationBudget) / (1 << 20));
}

} // namespace

int main(int argc, char **argv) {
    int onlyWeek = -1;
    bool stages = true, sprites = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stage" && i + 1 < argc) {
            char *end = nullptr;
            onlyWeek = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (end == nullptr || *end != '\0' || onlyWeek < 0) {
                std::fprintf(stderr, "--stage takes a week number\n");
                return 2;
            }
        } else if (arg == "--frames-only") {
            sprites = false;
        } else if (arg == "--sprites-only") {
            stages = false;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_RenderBench [--stage WEEK] [--frames-only | --sprites-only]\n");
            return 2;
        }
    }
    Engine::Log::SetEchoToStderr(false);
    RegisterScenes();
    bool ok = true;
    if (stages)
        ok = RunStages(onlyWeek);
    if (sprites)
        RunSprites();
    return ok ? 0 : 1;
}
