// Frames per second drawing 2,000 sprites on the 1280x720 screen with the renderer a headless
// game draws with (its own software renderer): one sheet or eight, upright or turned, and the
// turned/upright ratio measured in one run.
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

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

// 2,000 sprites of `sheets` sheets on the engine brought up headless; false when it did not.
bool BuildSprites(int sheets, bool rotated, bool scaled) {
    Engine::AppConfig config;
    config.headless = true;
    config.loadStartScene = false;
    if (!Engine::Application::Init(config))
        return false;
    auto &cam = Engine::CreateObject("camera");
    cam.AddComponent<Engine::Camera>();
    std::vector<std::shared_ptr<Engine::Sprite>> sprites;
    for (int s = 0; s < sheets; ++s) {
        auto tex = Sheet(s);
        for (int k = 0; k < 4; ++k) {
            sprites.push_back(
                Engine::Sprite::Create(tex, Engine::Rect(64.0f * k, 256, 64, -64), {0.5f, 1.0f}));
        }
    }
    for (int i = 0; i < 2000; ++i) {
        auto &go = Engine::CreateObject("s");
        go.transform().localPosition = {-6.0f + 12.0f * static_cast<float>((i * 37) % 100) / 100.0f,
                                        -3.2f + 6.4f * static_cast<float>((i * 53) % 100) / 100.0f,
                                        0.0f};
        if (rotated)
            go.transform().localEulerZ = static_cast<float>(i % 30);
        if (scaled)
            go.transform().localScale = {1.3f, 1.3f, 1.0f};
        auto &r = go.AddComponent<Engine::SpriteRenderer>();
        // Sheets interleave by sorting order, so batching has real runs to find.
        r.sprite = sprites[static_cast<size_t>(i) % sprites.size()];
        r.sortingOrder = (i % sheets);
        r.flipX = i % 2 == 0;
    }
    return true;
}

void BM_Draw2000Sprites(benchmark::State &state) {
    const int sheets = static_cast<int>(state.range(0));
    const bool rotated = state.range(1) != 0;
    if (!BuildSprites(sheets, rotated, false)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    for (auto _ : state) {
        Engine::RenderSystem::RenderFrame();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = Engine::RenderSystem::lastFrameStats().drawCalls;
    state.counters["sprites"] = Engine::RenderSystem::lastFrameStats().sprites;
    Engine::Application::Shutdown();
}

// Milliseconds a frame of the 2,000 sprites takes, over `frames` frames.
double FrameMs(int sheets, bool rotated, bool scaled, int frames) {
    if (!BuildSprites(sheets, rotated, scaled))
        return -1.0;
    Engine::RenderSystem::RenderFrame(); // textures uploaded
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        Engine::RenderSystem::RenderFrame();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        frames;
    Engine::Application::Shutdown();
    return ms;
}

// Turned (and turned and scaled) sprites against upright ones, in one process, one after
// the other, with the ratio (goal at most 2; 183 ms against 9 ms before).
void BM_TurnedOverUpright(benchmark::State &state) {
    double upright = 0, turned = 0, turnedScaled = 0;
    for (auto _ : state) {
        upright = FrameMs(1, false, false, 20);
        turned = FrameMs(1, true, false, 20);
        turnedScaled = FrameMs(1, true, true, 20);
    }
    if (upright <= 0 || turned <= 0 || turnedScaled <= 0) {
        state.SkipWithError("the engine did not start");
        return;
    }
    state.counters["upright_ms"] = upright;
    state.counters["turned_ms"] = turned;
    state.counters["turned_scaled_ms"] = turnedScaled;
    state.counters["turned_ratio"] = turned / upright;
    state.counters["turned_scaled_ratio"] = turnedScaled / upright;
}
BENCHMARK(BM_TurnedOverUpright)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: sheets, rotated (0 upright as most of the game's sprites, 1 every one turned).
BENCHMARK(BM_Draw2000Sprites)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
