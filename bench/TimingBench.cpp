// Timing from timing alone: (a) how far the note clock a press is judged at lies from the
// moment it was made, with frames 10 to 25 ms apart; (b) how far the note clock lies from
// what the listener hears over a 5-minute song, with a sound card calling back every 5 to
// 12 ms. Each is measured beside the figure of the frame-quantised way it replaces.
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClock.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "gameplay/NoteClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

namespace {

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// (a) A player pressing at random moments; the platform stamps each press when it polls
// (every millisecond while the loop waits for the next frame); frames come 10 to 25 ms
// apart. The presses go through the engine's input queue and are read back as the game
// reads them, each judged at the note clock of its stamp.
void BM_JudgementErrorFromTiming(benchmark::State &state) {
    Engine::AppConfig config;
    config.headless = true;
    config.loadStartScene = false;
    config.dataDir = (std::filesystem::temp_directory_path() / "mb-timing-bench").string();
    std::filesystem::create_directories(config.dataDir);
    if (!Engine::Application::Init(config)) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Engine::GameObject &go = Engine::CreateObject("Inst");
    auto &inst = go.AddComponent<Engine::AudioSource>();
    // Longer than the 20,000 frames of at most 25 ms.
    inst.clip = Engine::AudioClip::Create("inst", std::vector<float>(48000 * 2 * 520, 0.0f));
    inst.Play();
    Marrowbeat::NoteClock clock;
    clock.Follow(&inst);
    Engine::AudioSystem::EndFrame(); // the start, committed as a frame's end does
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> frameMs(10.0, 25.0);
    std::uniform_real_distribution<double> gapMs(0.0, 40.0);
    const int64_t perMs = Engine::Clock::TicksFromMilliseconds(1);
    std::vector<double> stamped;
    std::vector<double> framed;
    double nextPress = 500.0; // ms of the engine clock
    for (auto _ : state) {
        // One frame: the clock moves on by 10 to 25 ms; the presses made meanwhile were
        // stamped at the first millisecond poll after them.
        const double before = static_cast<double>(Engine::Clock::Ticks()) / perMs;
        Engine::Clock::AdvanceManual(frameMs(rng) / 1000.0);
        const double now = static_cast<double>(Engine::Clock::Ticks()) / perMs;
        std::vector<double> made;
        while (nextPress < now) {
            if (nextPress >= before) {
                made.push_back(nextPress);
                const auto polled = static_cast<int64_t>(std::min(std::ceil(nextPress), now) * 1e6);
                Engine::Input::QueueKey(97, true, polled);
                Engine::Input::QueueKey(97, false, polled + 1000);
            }
            nextPress += 20.0 + gapMs(rng);
        }
        Engine::AudioSystem::BeginFrame();
        Engine::InputState::BeginFrame();
        Engine::InputState::ApplyPending();
        std::size_t k = 0;
        for (const Engine::KeyEvent &e : Engine::Input::GetKeyEvents()) {
            if (!e.down || k >= made.size()) {
                continue;
            }
            const auto madeTicks = static_cast<int64_t>(std::llround(made[k] * perMs));
            const double truth = clock.ExactMillisecondsAt(madeTicks);
            stamped.push_back(
                std::fabs(static_cast<double>(clock.MillisecondsAtNanoseconds(e.timeNs)) - truth));
            // The way it was: judged at the note clock of the frame that handles it.
            framed.push_back(std::fabs(static_cast<double>(clock.ElapsedMilliseconds()) - truth));
            ++k;
        }
        Engine::AudioSystem::EndFrame();
        benchmark::DoNotOptimize(k);
    }
    state.counters["presses"] = static_cast<double>(stamped.size());
    state.counters["median_ms"] = Percentile(stamped, 0.5);
    state.counters["p99_ms"] = Percentile(stamped, 0.99);
    state.counters["frame_median_ms"] = Percentile(framed, 0.5);
    state.counters["frame_p99_ms"] = Percentile(framed, 0.99);
    Engine::Application::Shutdown();
}
BENCHMARK(BM_JudgementErrorFromTiming)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// (b) A sound card whose converter plays at 48 kHz from its own crystal (50 parts per
// million fast against the high-resolution clock). Its thread calls back every 5 to 12 ms,
// woken up to 1 ms late, and takes what the converter used since the last call, so 1024
// frames stay buffered. The note clock is read every millisecond, as frames and presses
// read it, and compared with what is being heard at that moment.
void BM_NoteClockAgainstTheMusic(benchmark::State &state) {
    constexpr int kRate = 48000;
    constexpr int64_t kTicks = 1'000'000'000; // nanoseconds
    constexpr double kDrift = 1.00005;
    constexpr int64_t kBuffered = 1024;
    const double songSeconds = 300.0;
    double worst = 0.0;
    double worstStopwatch = 0.0;
    std::vector<double> errors;
    for (auto _ : state) {
        Engine::AudioMixer mixer;
        Engine::AudioClock clock(kRate, kTicks);
        clock.SetLatencyFrames(kBuffered);
        auto voice = mixer.CreateVoice();
        mixer.SetClip(
            *voice,
            Engine::AudioClip::Create(
                "song",
                std::vector<float>(static_cast<std::size_t>(kRate * (songSeconds + 2)) * 2, 0.0f)));
        mixer.QueueStart(*voice, 0);
        mixer.CommitStarts();
        std::mt19937 rng(12);
        std::uniform_int_distribution<int64_t> period(5'000'000, 12'000'000);
        std::uniform_int_distribution<int64_t> wake(0, 1'000'000);
        // The converter's position (frames) at a moment of the high-resolution clock.
        auto converter = [&](int64_t t) {
            return static_cast<double>(t) * kRate * kDrift / static_cast<double>(kTicks);
        };
        std::vector<float> block;
        int64_t mixed = 0;
        auto callBack = [&](int64_t due) {
            // Everything the converter used since the last call, so the buffer is full again.
            const auto want = static_cast<int64_t>(std::floor(converter(due))) + kBuffered - mixed;
            if (want > 0) {
                block.resize(static_cast<std::size_t>(want) * 2);
                mixer.Mix(block.data(), static_cast<int>(want));
                mixed += want;
            }
            clock.OnBlockMixed(due + wake(rng), mixed);
        };
        // The buffer is filled once before the converter starts.
        callBack(0);
        int64_t nextCall = period(rng);
        worst = 0.0;
        worstStopwatch = 0.0;
        errors.clear();
        const auto end = static_cast<int64_t>(songSeconds * kTicks);
        for (int64_t t = 1'000'000; t < end; t += 1'000'000) {
            while (nextCall <= t) {
                callBack(nextCall);
                nextCall += period(rng);
            }
            const double heard = mixer.HeardPosition(*voice, clock.FramesHeardAt(t));
            // The voice's frame 0 sits in the stream at frame 0; heard up to the converter.
            const double truth = converter(t);
            const double error = std::fabs(heard - truth) * 1000.0 / kRate;
            if (t > 100'000'000) {
                worst = std::max(worst, error);
                errors.push_back(error);
            }
            // The way it was: a stopwatch on the high-resolution clock from when the music
            // was started, which is heard only once the 1024 buffered frames have played.
            const double stopwatch = static_cast<double>(t) * kRate / kTicks;
            worstStopwatch =
                std::max(worstStopwatch, std::fabs(stopwatch + kBuffered - truth) * 1000.0 / kRate);
        }
        benchmark::DoNotOptimize(worst);
    }
    state.counters["max_ms"] = worst;
    state.counters["p99_ms"] = Percentile(errors, 0.99);
    state.counters["stopwatch_max_ms"] = worstStopwatch;
}
BENCHMARK(BM_NoteClockAgainstTheMusic)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
