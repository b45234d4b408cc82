// How much of one core the mixer needs for 16 playing sources (the device pulls 512 frames).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_Mix16Sources(benchmark::State &state) {
    const int sources = static_cast<int>(state.range(0));
    constexpr int kBlock = 512;
    Engine::AudioMixer mixer;
    std::vector<std::shared_ptr<Engine::AudioVoice>> voices;
    for (int i = 0; i < sources; ++i) {
        std::vector<float> samples(48000 * 10 * 2);
        for (size_t k = 0; k < samples.size(); ++k) {
            samples[k] = 0.2f * std::sin(static_cast<float>(k) * 0.01f * static_cast<float>(i + 1));
        }
        auto clip = Engine::AudioClip::Create("tone", std::move(samples));
        auto v = mixer.CreateVoice();
        mixer.SetClip(*v, clip);
        mixer.SetLoop(*v, true);
        mixer.SetVolume(*v, 0.8f);
        mixer.QueueStart(*v, static_cast<int64_t>(i) * 1000);
        voices.push_back(v);
    }
    mixer.CommitStarts();
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // Inverted rate: CPU seconds per second of audio, in percent of one core.
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / 48000.0;
    state.counters["core_percent"] = benchmark::Counter(
        audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Mix16Sources)->Arg(16)->Arg(2);

} // namespace

BENCHMARK_MAIN();
