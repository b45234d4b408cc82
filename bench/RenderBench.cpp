// Frames per second drawing 2,000 sprites on the 1280x720 screen with this machine's
// renderer (the software renderer when headless): one sheet or eight, upright or turned.
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <benchmark/benchmark.h>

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

void BM_Draw2000Sprites(benchmark::State &state) {
    const int sheets = static_cast<int>(state.range(0));
    const bool rotated = state.range(1) != 0;
    Engine::AppConfig config;
    config.headless = true;
    config.loadStartScene = false;
    if (!Engine::Application::Init(config)) {
        state.SkipWithError("the engine did not start");
        return;
    }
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
        auto &r = go.AddComponent<Engine::SpriteRenderer>();
        // Sheets interleave by sorting order, so batching has real runs to find.
        r.sprite = sprites[static_cast<size_t>(i) % sprites.size()];
        r.sortingOrder = (i % sheets);
        r.flipX = i % 2 == 0;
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

// Arguments: sheets, rotated (0 upright as most of the game's sprites, 1 every one turned).
BENCHMARK(BM_Draw2000Sprites)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
