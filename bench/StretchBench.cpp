// How much of one core a song's two tracks take when they play at another rate with the
// pitch kept (practice), mixed as the game mixes them: 512-frame blocks as the sound card
// pulls them, both tracks stretched ahead by the feeding thread. Two figures a rate:
// core_percent, the process's CPU time (the feeding thread's stretching and the mixer) per
// second of sound, goal 10 % (the voices, one channel in their file, are stretched as one); and the
// time of one Mix call (the column "Time"), which is what the mixer's lock is held for, against
// the 10.7 ms a block lasts.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/StretchedPlayback.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const std::string kSong = std::string(MB_BINARY_DIR) + "/assets/songs/Bonewalk/";

// The song's two tracks decoded, or two nulls when either does not load.
std::pair<std::shared_ptr<Engine::AudioClip>, std::shared_ptr<Engine::AudioClip>> SongTracks() {
    auto inst = Engine::AudioClip::LoadNow(kSong + "Inst.ogg");
    auto voices = Engine::AudioClip::LoadNow(kSong + "Voices.ogg");
    if (!inst->isLoaded() || !voices->isLoaded())
        return {};
    return {inst, voices};
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SongTracksAtRate(benchmark::State &state) {
    const double rate = static_cast<double>(state.range(0)) / 100.0;
    constexpr int kBlock = 512;
    const auto [inst, voices] = SongTracks();
    if (!inst) {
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
    mixer.Mix(out.data(), kBlock); // the first block after the start is stretched in place
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        // As between two pulls of the sound card: the feeding thread tops the rings up.
        state.PauseTiming();
        for (const auto &v : tracks) {
            for (int wait = 0; wait < 20000 && v->stretch && v->stretch->ahead() < 2 * kBlock;
                 ++wait)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.ResumeTiming();
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / 48000.0;
    const double percent = cpu / audioSeconds * 100.0;
    state.counters["core_percent"] = percent;
    if (rate != 1.0)
        state.SetLabel(std::string("goal <= 10 % of a core: ") +
                       (percent <= 10.0 ? "met" : "missed"));
}

// A practice loop going back, as the game does it: both tracks halted, moved to the loop's
// start and started again at the end of a frame, the sound card's next pull 5 ms later. The
// time is that first Mix call after the seek (what the mixer's lock is held for); the counter
// in_place_frames is what it had to stretch itself, per seek.
void BM_LoopSeekAtRate(benchmark::State &state) {
    const double rate = static_cast<double>(state.range(0)) / 100.0;
    constexpr int kBlock = 512;
    const auto [inst, voices] = SongTracks();
    if (!inst) {
        state.SkipWithError(("the song's tracks did not load from " + kSong).c_str());
        return;
    }
    const int64_t loopStart = 10 * 48000;
    Engine::AudioMixer mixer;
    std::vector<std::shared_ptr<Engine::AudioVoice>> tracks;
    for (const auto &clip : {inst, voices}) {
        auto v = mixer.CreateVoice();
        mixer.SetClip(*v, clip);
        mixer.SetRate(*v, rate);
        clip->KeepReady(loopStart);
        mixer.KeepReady(*v, loopStart);
        tracks.push_back(v);
    }
    std::vector<float> out(kBlock * 2);
    int64_t inPlace = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto &v : tracks) {
            mixer.Halt(*v);
            mixer.SetPosition(*v, loopStart);
            mixer.QueueStart(*v, loopStart);
        }
        mixer.CommitStarts();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int64_t before = 0;
        for (const auto &v : tracks)
            before += v->stretch->framesStretchedInPlace();
        state.ResumeTiming();
        mixer.Mix(out.data(), kBlock);
        state.PauseTiming();
        for (const auto &v : tracks)
            inPlace += v->stretch->framesStretchedInPlace();
        inPlace -= before;
        for (int i = 0; i < 20; ++i)
            mixer.Mix(out.data(), kBlock); // the loop plays on a while
        benchmark::DoNotOptimize(out.data());
        state.ResumeTiming();
    }
    state.counters["in_place_frames"] =
        static_cast<double>(inPlace) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LoopSeekAtRate)->Arg(75)->Arg(150)->Iterations(100)->UseRealTime();

// 100: the clips' own samples (no stretcher), for comparison.
BENCHMARK(BM_SongTracksAtRate)
    ->Arg(50)
    ->Arg(75)
    ->Arg(125)
    ->Arg(150)
    ->Arg(100)
    ->Iterations(1500)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
