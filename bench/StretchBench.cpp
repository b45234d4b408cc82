// How much of one core a song's two tracks take when they play at another rate with the
// pitch kept (practice), mixed as the game mixes them: 512-frame blocks as the sound card
// pulls them, both tracks stretched by the mixer.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string kSong = std::string(MB_BINARY_DIR) + "/assets/songs/Bonewalk/";

void BM_SongTracksAtRate(benchmark::State &state) {
    const double rate = static_cast<double>(state.range(0)) / 100.0;
    constexpr int kBlock = 512;
    auto inst = Engine::AudioClip::LoadNow(kSong + "Inst.ogg");
    auto voices = Engine::AudioClip::LoadNow(kSong + "Voices.ogg");
    if (!inst->isLoaded() || !voices->isLoaded()) {
        state.SkipWithError(("the song's tracks did not load from " + kSong).c_str());
        return;
    }
    Engine::AudioMixer mixer;
    std::vector<std::shared_ptr<Engine::AudioVoice>> tracks;
    for (const auto &clip : {inst, voices}) {
        auto v = mixer.CreateVoice();
        mixer.SetClip(*v, clip);
        mixer.SetLoop(*v, true);
        mixer.SetRate(*v, rate);
        mixer.QueueStart(*v, 0);
        tracks.push_back(v);
    }
    mixer.CommitStarts();
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / 48000.0;
    state.counters["core_percent"] = benchmark::Counter(
        audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 100: the clips' own samples (no stretcher), for comparison.
BENCHMARK(BM_SongTracksAtRate)->Arg(75)->Arg(50)->Arg(150)->Arg(100)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
