// What each stage costs the player, on the game's own path (--play with the bot):
// - song start: wall time from the gameplay scene's load to the first beat of the count-in,
//   for every built-in song: cold (nothing loaded before, as the first song of a session or
//   of a new stage), as the next song of its week (what the previous one loaded is kept),
//   and as a retry (what a player waits for after "Retry"); headless, so the time is
//   loading, not drawing. "at 60 Hz" adds the frames a display at 60 Hz would wait for:
//   each frame of the cold start counts at least 1/60 s;
// - a gameplay frame drawn by the software renderer at 1280x720, five seconds into the
//   first song of each week, with the stage's effects as they play;
// - with --frames, the longest frame of each week's first song as a window shows it: every
//   frame drawn by the software renderer, from the gameplay scene's load (cold, nothing
//   loaded before) to a second into the song, then the change to the menu, and the song
//   chosen again in the menu, through the menu's fade (goal: no frame over two at 60 Hz,
//   33 ms).
// - with --mod, a mod song against the same built-in song on the same stage, cold, in turns
//   (goal: the mod song within 1.2x): a mod generated in a temporary folder whose song is
//   the last built-in stage's first song (its charts and clips copied), once on a mod stage
//   that copies that stage and with a mod character as the opponent, once on the built-in
//   stage itself.
//   bench_StageBench [--song TITLE] [--runs N] [--frames | --mod]  (N cold starts a song,
//   default 3)
#include "HeadlessEngine.h"
#include "common/ModFixture.h"
#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Files.h"
#include "engine/log/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/LoadSong.h"
#include "hud/Countdown.h"
#include "hud/Player.h"
#include "menus/MenuMenager.h"
#include "mods/Mod.h"
#include "mods/ModLoader.h"
#include "mods/ModSong.h"
#include "stages/StageDescription.h"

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

constexpr double kLongestFrameGoalMs = 2000.0 / 60.0;

struct Longest {
    double ms = -1.0;
    int frame = -1; // from the load, 0 the frame that asked for it
    int frames = 0;
    double firstMs = -1.0; // frame 0, at whose end the scene asked for is built
};

// Steps the game `frames` frames, each drawn as a window draws it, after LoadScene(scene)
// (none when scene is negative); with `untilCountIn` it goes on until the count-in has begun
// and then `frames` more.
Longest TimeFrames(int scene, int frames, bool untilCountIn) {
    Longest out;
    if (scene >= 0)
        Engine::SceneManager::LoadScene(scene);
    int left = frames;
    for (int frame = 0; frame < 900 && left > 0; ++frame) {
        Engine::Application::ForceRenderThisFrame();
        const auto start = Clock::now();
        Engine::Application::Step();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (frame == 0)
            out.firstMs = ms;
        if (ms > out.ms) {
            out.ms = ms;
            out.frame = frame;
        }
        ++out.frames;
        if (!untilCountIn || CountInStarted())
            --left;
    }
    if (untilCountIn && left > 0)
        out.ms = -1.0;
    return out;
}

// Each week's first song: its cold start straight from nothing (as --play starts it), the
// change to the menu, and the song chosen again in the menu: the menu's 1.2 s fade, what the
// menus do as it begins (LoadSong::PrepareStart), then the gameplay scene, its stage cold.
bool RunFrames(const std::string &only) {
    std::printf("longest frame, every frame drawn by the software renderer at 1280x720 "
                "(goal <= %.1f ms, two frames at 60 Hz)\n",
                kLongestFrameGoalMs);
    std::printf("%-5s %-13s %9s %12s %12s %12s %12s\n", "week", "song", "build ms", "stage start",
                "to menu", "menu's fade", "song after");
    std::printf("%-5s %-13s %9s %12s %12s %12s %12s\n", "", "", "(frame 0)", "ms (frame)",
                "ms (frame)", "ms (frame)", "the fade");
    double worstStart = 0, worstChange = 0, builds = 0;
    int songs = 0;
    bool ok = true;
    for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
        const BuiltInSongTable::Entry &e = BuiltInSongTable::At(i);
        const std::string title(e.title);
        if (only.empty() ? e.index != 0 : title != only)
            continue;
        auto choose = [&title] {
            GlobalDataRudiv::isStoryMode = false;
            GlobalDataRudiv::songNameToLoad = title;
            GlobalDataRudiv::selectedDifficulty = Diffuculty::Normal;
            Player::demoMode = true;
        };
        choose();
        DropEverythingLoaded();
        const Longest start = TimeFrames(1, 60, true);
        const Longest menu = TimeFrames(0, 90, false);
        // Nothing of the song is kept (the menu holds its own).
        Engine::Texture::StopKeepingShared();
        Engine::AudioClip::StopKeepingShared();
        choose();
        LoadSong::PrepareStart();
        const Longest fade = TimeFrames(-1, 72, false);
        const Longest again = TimeFrames(1, 60, true);
        auto cell = [](const Longest &l) {
            char text[32];
            std::snprintf(text, sizeof text, "%6.1f (%3d)", l.ms, l.frame);
            return std::string(l.ms < 0 ? "never" : text);
        };
        std::printf("%-5d %-13s %9.1f %12s %12s %12s %12s\n", e.week, title.c_str(), start.firstMs,
                    cell(start).c_str(), cell(menu).c_str(), cell(fade).c_str(),
                    cell(again).c_str());
        builds += start.firstMs;
        ++songs;
        std::fflush(stdout);
        ok = ok && start.ms >= 0 && again.ms >= 0;
        worstStart = std::max({worstStart, start.ms, again.ms});
        worstChange = std::max({worstChange, menu.ms, fade.ms});
    }
    std::printf("the frame that builds the gameplay scene (its interface images decoded in "
                "parallel), cold: %.1f ms on average\n",
                songs > 0 ? builds / songs : -1.0);
    std::printf("longest frame at a stage's start: %.1f ms; at a scene change: %.1f ms (goal <= "
                "%.1f ms each)%s\n",
                worstStart, worstChange, kLongestFrameGoalMs,
                std::max(worstStart, worstChange) <= kLongestFrameGoalMs ? "" : "  OVER THE GOAL");
    return ok;
}

constexpr double kModRatioGoal = 1.2;

// The mod of RunMod: the last built-in stage's first song as "<title> Mod" on a copy of the
// stage with a mod opponent, and as "<title> Plain" on the built-in stage.
struct BenchMod {
    std::filesystem::path folder;
    std::string title;
    std::string stage;
    std::string opponent;

    BenchMod() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mb-stagebench-mod-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        folder = pattern;
        const std::filesystem::path assets = std::string(MB_BINARY_DIR) + "/assets";
        stage = GlobalDataRudiv::stages.back();
        for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
            const BuiltInSongTable::Entry &e = BuiltInSongTable::At(i);
            if (e.week == static_cast<int>(GlobalDataRudiv::stages.size()) - 1 && e.index == 0)
                title = e.title;
        }
        const std::filesystem::path mod = folder / "Mods" / "bench";
        MbTest::WriteMeta(mod, "Bench", "a built-in song, stage and opponent copied");
        std::filesystem::create_directories(mod / "Stages");
        std::filesystem::copy(assets / "stages" / stage, mod / "Stages" / "copy");
        const StageDescription d =
            StageDescription::Load((assets / "stages" / stage / "stage.json").string());
        const std::filesystem::path song = assets / "songs" / title;
        for (const char *kind : {"Mod", "Plain"}) {
            const std::filesystem::path to = mod / "Songs" / (title + " " + kind);
            std::filesystem::create_directories(to);
            for (const char *clip : {"Inst.ogg", "Voices.ogg"})
                std::filesystem::copy_file(song / clip, to / clip);
            for (const char *chart : {"easy.json", "normal.json", "hard.json"}) {
                std::string text = Engine::ReadFile((song / chart).string(), nullptr).value_or("");
                // The opponent of the song on the mod stage is the mod's copy of it.
                const std::string player2 = "\"player2\":\"";
                if (const size_t at = text.find(player2);
                    at != std::string::npos && std::string(kind) == "Mod") {
                    const size_t end = text.find('"', at + player2.size());
                    text.insert(end, " copy");
                    opponent = text.substr(at + player2.size(), end - at - player2.size() + 5);
                }
                MbTest::WriteFile(to / chart, text);
            }
        }
        MbTest::WriteFile(mod / "Songs" / (title + " Mod") / "stage.txt", "copy\n");
        auto sheet = Engine::Texture::Load((assets / d.enemy / "sheet.png").string());
        MbTest::WriteCharacter(mod / "Characters" / "opponent", opponent,
                               sheet ? sheet->width() : 1520, sheet ? sheet->height() : 1448);
    }
    ~BenchMod() {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
};

// Median of `runs` cold starts of each of the three songs, taken in turns.
bool RunMod(int runs) {
    BenchMod mod;
    if (mod.folder.empty() || mod.title.empty()) {
        std::fprintf(stderr, "the bench mod could not be written\n");
        return false;
    }
    ModLoader::SetModsFolder((mod.folder / "Mods").string() + "/");
    MenuMenager::LoadMods();
    MenuMenager::GatherModCharacters();
    if (GlobalDataRudiv::mods.size() != 1 || GlobalDataRudiv::customCharacters.size() != 1) {
        std::fprintf(stderr, "the bench mod did not load\n");
        return false;
    }
    const std::string builtInSongs = GlobalDataRudiv::songPath;
    const std::string modSongs = ModSong::SongsPath(*GlobalDataRudiv::mods.front());
    struct Case {
        std::string label, songPath, song;
        std::vector<double> ms;
    };
    std::vector<Case> cases = {
        {"built-in song, built-in stage", builtInSongs, mod.title, {}},
        {"mod song, mod copy of the stage, mod opponent", modSongs, mod.title + " Mod", {}},
        {"mod song on the built-in stage", modSongs, mod.title + " Plain", {}},
    };
    for (int run = 0; run < runs; ++run) {
        for (Case &c : cases) {
            GlobalDataRudiv::isStoryMode = false;
            GlobalDataRudiv::songPath = c.songPath;
            GlobalDataRudiv::songNameToLoad = c.song;
            GlobalDataRudiv::selectedDifficulty = Diffuculty::Normal;
            Player::demoMode = true;
            DropEverythingLoaded();
            c.ms.push_back(TimeSongStart().ms);
        }
    }
    GlobalDataRudiv::songPath = builtInSongs;
    std::printf("mod song start against the same built-in song (%s on %s), gameplay scene load "
                "to the first count-in beat, cold, median of %d in turns\n",
                mod.title.c_str(), mod.stage.c_str(), runs);
    bool ok = true;
    double base = 0;
    for (Case &c : cases) {
        std::sort(c.ms.begin(), c.ms.end());
        const double median = c.ms[c.ms.size() / 2];
        ok = ok && c.ms.front() >= 0;
        if (base == 0) {
            base = median;
            std::printf("  %-48s %7.1f ms\n", c.label.c_str(), median);
        } else {
            std::printf("  %-48s %7.1f ms  %.2fx (goal <= %.1fx)%s\n", c.label.c_str(), median,
                        median / base, kModRatioGoal,
                        median / base <= kModRatioGoal ? "" : "  OVER THE GOAL");
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    std::string only;
    int runs = 3;
    bool frames = false, modSongs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--song" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--frames") {
            frames = true;
        } else if (arg == "--mod") {
            modSongs = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_StageBench [--song TITLE] [--runs N] [--frames | --mod]\n");
            return 2;
        }
    }
    RegisterScenes();
    MbBench::HeadlessEngine engine("mb-songstart-bench", true);
    if (!engine.ok)
        return 1;
    Engine::SceneManager::Register(kEmptyScene, "bench-empty", [](Engine::Scene &) {});
    if (frames)
        return RunFrames(only) ? 0 : 1;
    if (modSongs)
        return RunMod(runs) ? 0 : 1;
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
