// Costs of a song: one gameplay frame with 1,000 and with 100,000 pending notes, and the
// generation of 100,000 note objects from a chart.
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "gameplay/LoadSong.h"
#include "gameplay/NoteObject.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

namespace {

using namespace Marrowbeat;

// A chart of `near` notes spread over the first minute (every lane of both sides) and
// `far` more notes from 200 s on, where no frame of the benchmark sees them.
std::string Chart(int nearNotes, int farNotes) {
    std::ostringstream o;
    o << "{\"song\":{\"player2\":\"dad\",\"player1\":\"bf\",\"speed\":2,\"needsVoices\":true,"
         "\"sectionLengths\":[],\"song\":\"Bench\",\"notes\":[";
    auto section = [&o](bool first, bool mustHit, int count, double start, double gap) {
        o << (first ? "" : ",") << "{\"mustHitSection\":" << (mustHit ? "true" : "false")
          << ",\"typeOfSection\":0,\"lengthInSteps\":16,\"sectionNotes\":[";
        for (int i = 0; i < count; ++i) {
            o << (i ? "," : "") << "[" << start + gap * i << "," << (i % 8) << ",0]";
        }
        o << "]}";
    };
    section(true, true, nearNotes, 500.0, 60000.0 / nearNotes);
    section(false, false, farNotes, 200000.0, 10.0);
    o << "],\"bpm\":120,\"sections\":2}}";
    return o.str();
}

class Headless final {
public:
    Headless() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mb-gameplay-bench-XXXXXX").string();
        if (char *made = ::mkdtemp(pattern.data())) {
            dir_ = made;
        }
        Engine::Log::SetEchoToStderr(false);
        Engine::AppConfig c;
        c.headless = true;
        c.loadStartScene = false;
        c.dataDir = dir_;
        ok = Engine::Application::Init(c);
    }
    ~Headless() {
        Engine::Application::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok = false;
    void RemoveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

// The driver, input handler and health bar of the gameplay scene with plain note sprites.
LoadSong &BuildRig() {
    Engine::GameObject &cam = Engine::CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().localPosition = {0.0f, 0.0f, -10.0f};
    cam.AddComponent<Engine::Camera>().orthographicSize = 5.0f;
    Engine::GameObject &driver = Engine::CreateObject("Song");
    LoadSong &song = driver.AddComponent<LoadSong>();
    for (int i = 0; i < 8; ++i) {
        Engine::GameObject &rec = Engine::CreateObject("Receptor", &cam.transform());
        rec.transform().localPosition = {(i < 4 ? 2.2f : -5.8f) + 1.2f * (i % 4), 4.45f, 10.0f};
        song.laneReceptors[static_cast<std::size_t>(i / 4)][static_cast<std::size_t>(i % 4)] =
            &rec.transform();
    }
    Engine::Template note("Note", [](Engine::GameObject &go) {
        go.AddComponent<Engine::SpriteRenderer>();
        go.AddComponent<NoteObject>();
    });
    song.leftArrow = song.downArrow = song.upArrow = song.rightArrow = note;
    song.holdNote = note;
    song.inst =
        &Engine::CreateObject("Inst", &driver.transform()).AddComponent<Engine::AudioSource>();
    song.voices =
        &Engine::CreateObject("Voices", &driver.transform()).AddComponent<Engine::AudioSource>();
    // Two minutes of silence.
    song.musicClip = Engine::AudioClip::Create("inst", std::vector<float>(48000 * 2 * 120, 0.0f));
    driver.AddComponent<Player>();
    Engine::CreateObject("Health").AddComponent<HealthBar>();
    return song;
}

void BM_GameplayFrame(benchmark::State &state) {
    Headless engine;
    if (!engine.ok) {
        state.SkipWithError("the engine did not start");
        return;
    }
    Player::demoMode = true;
    LoadSong &song = BuildRig();
    Engine::Application::Step();
    song.jsonDir = Chart(1000, static_cast<int>(state.range(0)) - 1000);
    song.GenerateSong();
    // Count-in: five beats at 120 bpm, then the stopwatch's restart.
    for (int i = 0; i < 400 && !song.songStarted; ++i) {
        Engine::Application::Step();
    }
    for (int i = 0; i < 10; ++i) {
        Engine::Application::Step();
    }
    for (auto _ : state) {
        Engine::Application::Step();
    }
    state.counters["pending"] = static_cast<double>(state.range(0));
    Player::demoMode = false;
}
// 600 frames: the same ten seconds of song in both runs, with the same notes on screen.
BENCHMARK(BM_GameplayFrame)->Arg(1000)->Arg(100000)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Tearing a scene of 100,000 objects down is not part of what is measured (and the engine
// takes long over it), so the engine of this benchmark is left for the process's end.
Headless *g_generationEngine = nullptr;

void BM_GenerateNotes(benchmark::State &state) {
    const std::string chart = Chart(static_cast<int>(state.range(0)), 0);
    g_generationEngine = new Headless();
    if (!g_generationEngine->ok) {
        state.SkipWithError("the engine did not start");
        return;
    }
    LoadSong &song = BuildRig();
    Engine::Application::Step();
    song.jsonDir = chart;
    for (auto _ : state) {
        // The chart's records, then every scene object at once (what the note field
        // otherwise makes a few at a time as the song plays).
        song.GenerateSong();
        for (auto *side : {&song.player1NotesObjects, &song.player2NotesObjects}) {
            for (LaneList &lane : *side) {
                lane.MaterialiseAll();
            }
        }
    }
    state.counters["notes"] = static_cast<double>(state.range(0));
}
// What a song's start pays: the chart read and every note's record, with scene objects only
// for the notes that show before the song starts.
void BM_GenerateSong(benchmark::State &state) {
    Headless engine;
    if (!engine.ok) {
        state.SkipWithError("the engine did not start");
        return;
    }
    LoadSong &song = BuildRig();
    Engine::Application::Step();
    song.jsonDir = Chart(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        song.GenerateSong();
        state.PauseTiming();
        Engine::Application::Step(); // the last run's objects go at the end of a frame
        state.ResumeTiming();
    }
    state.counters["notes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_GenerateSong)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GenerateNotes)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_generationEngine != nullptr) {
        g_generationEngine->RemoveFolder();
    }
    // Skips the teardown of the generation benchmark's scene (see above).
    std::_Exit(0);
}
