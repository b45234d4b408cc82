// Costs of a song: one gameplay frame with 1,000 and with 100,000 pending notes, a song's
// start with 100,000 notes, and note objects as the game makes them over a whole song.
#include "HeadlessEngine.h"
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

#include <algorithm>
#include <cstdlib>
#include <ctime>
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

// This thread's processor time: what the frames cost, however busy the rest of the machine is.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Ten seconds of song (600 frames) after the count-in, with `pending` notes in the chart of
// which 1,000 fall in the first minute: this thread's processor time per frame.
double FrameSeconds(int pending) {
    MbBench::HeadlessEngine engine("mb-gameplay-bench");
    if (!engine.ok) {
        return 0.0;
    }
    Player::demoMode = true;
    LoadSong &song = BuildRig();
    Engine::Application::Step();
    song.jsonDir = Chart(1000, pending - 1000);
    song.GenerateSong();
    // Count-in: five beats at 120 bpm, then the stopwatch's restart.
    for (int i = 0; i < 400 && !song.songStarted; ++i) {
        Engine::Application::Step();
    }
    for (int i = 0; i < 10; ++i) {
        Engine::Application::Step();
    }
    const double t0 = ThreadSeconds();
    for (int i = 0; i < 600; ++i) {
        Engine::Application::Step();
    }
    const double seconds = ThreadSeconds() - t0;
    Player::demoMode = false;
    return seconds / 600.0;
}

// A frame with 1,000 notes in the chart beside one with 100,000 (99,000 of them far down
// the song): the same ten seconds with the same notes on screen, so the ratio shows what
// the notes still waiting cost a frame. Both in this process, alternating.
void BM_GameplayFrame(benchmark::State &state) {
    double few = 0;
    double many = 0;
    for (auto _ : state) {
        const double a = FrameSeconds(1000);
        const double b = FrameSeconds(100000);
        if (a <= 0.0 || b <= 0.0) {
            state.SkipWithError("the engine did not start");
            return;
        }
        few += a;
        many += b;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us_1k"] = few / n * 1e6;
    state.counters["frame_us_100k"] = many / n * 1e6;
    state.counters["100k/1k"] = many / few;
}
BENCHMARK(BM_GameplayFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// What a song's start pays: the chart read and every note's record, with scene objects only
// for the notes that show before the song starts.
void BM_GenerateSong(benchmark::State &state) {
    MbBench::HeadlessEngine engine("mb-gameplay-bench");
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

// A song of `seconds` with `notes` notes spread evenly over its sections, every lane of both
// sides, one in four a hold of three steps; sections of two seconds (16 steps at 120 bpm).
std::string LongChart(int notes, double seconds) {
    const int sections = static_cast<int>(seconds / 2.0);
    std::ostringstream o;
    o << "{\"song\":{\"player2\":\"dad\",\"player1\":\"bf\",\"speed\":2,\"needsVoices\":true,"
         "\"sectionLengths\":[],\"song\":\"Bench\",\"notes\":[";
    const double gap = seconds * 1000.0 / std::max(notes, 1);
    int made = 0;
    for (int s = 0; s < sections; ++s) {
        o << (s ? "," : "") << "{\"mustHitSection\":" << (s % 2 ? "false" : "true")
          << ",\"typeOfSection\":0,\"lengthInSteps\":16,\"sectionNotes\":[";
        const int until = static_cast<int>(static_cast<long long>(notes) * (s + 1) / sections);
        for (bool first = true; made < until; ++made, first = false) {
            o << (first ? "" : ",") << "[" << 1000.0 + gap * made << "," << (made % 8) << ","
              << (made % 4 == 3 ? 375 : 0) << "]";
        }
        o << "]}";
    }
    o << "],\"bpm\":120,\"sections\":" << sections << "}}";
    return o.str();
}

struct PlayedSong {
    double seconds = 0; // of all frames from the song's start
    double worstFrame = 0;
    long frames = 0;
    std::size_t objects = 0; // note objects the chart asks for (heads and hold pieces)
    std::size_t left = 0;    // still in the lanes at the end
};

// The whole song played by the bot, as in a game: the count-in, then one frame a sixtieth of
// a second until `seconds` of song have passed. Only the frames of the song are timed.
PlayedSong PlaySong(const std::string &chart, double seconds) {
    PlayedSong played;
    MbBench::HeadlessEngine engine("mb-gameplay-bench");
    if (!engine.ok) {
        return played;
    }
    Player::demoMode = true;
    LoadSong &song = BuildRig();
    song.musicClip = Engine::AudioClip::Create(
        "inst", std::vector<float>(static_cast<std::size_t>(48000 * 2 * (seconds + 10)), 0.0f));
    Engine::Application::Step();
    song.jsonDir = chart;
    song.GenerateSong();
    for (auto *side : {&song.player1NotesObjects, &song.player2NotesObjects}) {
        for (const LaneList &lane : *side) {
            played.objects += lane.size();
        }
    }
    for (int i = 0; i < 600 && !song.songStarted; ++i) {
        Engine::Application::Step();
    }
    const long frames = static_cast<long>(seconds * 60.0);
    for (long f = 0; f < frames; ++f) {
        const double t0 = ThreadSeconds();
        Engine::Application::Step();
        const double frame = ThreadSeconds() - t0;
        played.seconds += frame;
        played.worstFrame = std::max(played.worstFrame, frame);
    }
    played.frames = frames;
    for (auto *side : {&song.player1NotesObjects, &song.player2NotesObjects}) {
        for (const LaneList &lane : *side) {
            played.left += lane.size();
        }
    }
    Player::demoMode = false;
    return played;
}

// Note objects as the game makes them: a long chart played by the bot frame by frame, each
// note's scene object made when the note field reaches it and destroyed when it is hit,
// beside the same frames of the same song without notes (both in this process, alternating).
// The difference is what the note objects cost, given per object and as a ratio of frames.
void BM_NoteObjectsAsPlayed(benchmark::State &state) {
    const double seconds = 90.0;
    const std::string chart = LongChart(static_cast<int>(state.range(0)), seconds - 5.0);
    const std::string empty = LongChart(0, seconds - 5.0);
    PlayedSong with;
    PlayedSong without;
    for (auto _ : state) {
        const PlayedSong a = PlaySong(empty, seconds);
        const PlayedSong b = PlaySong(chart, seconds);
        if (b.frames == 0 || a.frames == 0) {
            state.SkipWithError("the engine did not start");
            return;
        }
        if (b.left != 0) {
            state.SkipWithError("notes were left in the lanes at the song's end");
            return;
        }
        without.seconds += a.seconds;
        without.frames += a.frames;
        with.seconds += b.seconds;
        with.frames += b.frames;
        with.objects += b.objects;
        with.worstFrame = std::max(with.worstFrame, b.worstFrame);
    }
    const double frameWith = with.seconds / static_cast<double>(with.frames);
    const double frameWithout = without.seconds / static_cast<double>(without.frames);
    state.counters["objects"] =
        static_cast<double>(with.objects) / static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameWith * 1e6;
    state.counters["empty_frame_us"] = frameWithout * 1e6;
    state.counters["frame/empty"] = frameWith / frameWithout;
    state.counters["worst_frame_us"] = with.worstFrame * 1e6;
    state.counters["us_per_object"] =
        (with.seconds - without.seconds) / static_cast<double>(with.objects) * 1e6;
}
// A normal song's worth of notes, and ten times as many.
BENCHMARK(BM_NoteObjectsAsPlayed)
    ->Arg(1500)
    ->Arg(15000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
