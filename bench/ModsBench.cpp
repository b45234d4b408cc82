// Loading a mods folder at start-up: 100 generated mods of 5 characters each (every sheet a
// 2048 x 2048 PNG), loaded as the game loads them (worker threads read, check and decode,
// the main thread builds textures, sprites and characters), beside the time to only decode
// the same PNG files with the same number of threads. The fixtures are written to a
// temporary folder when the program starts and removed when it ends.
// MB_BENCH_MODS sets another number of mods (the memory needed grows by 85 MB a mod; the
// load is given an image budget that large). BM_LoadBigIcons loads 24 mods with huge icons.
#include "common/ModFixture.h"
#include "engine/log/Log.h"
#include "engine/render/ImageDecoder.h"
#include "mods/ModLoadJob.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kCharactersPerMod = 5;
constexpr int kSheetSide = 2048;

struct Fixture {
    fs::path folder;
    std::vector<std::string> images; // every image the loader decodes
    int mods = 0;

    Fixture() {
        const char *env = std::getenv("MB_BENCH_MODS");
        mods = env != nullptr ? std::max(1, std::atoi(env)) : 100;
        folder = fs::temp_directory_path() / ("mb_mods_bench_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // One character folder is drawn and encoded, then copied: the files are the same
        // size and decode at the same cost, and writing 500 sheets stays quick.
        const fs::path model = folder / "model";
        MbTest::WriteCharacter(model, "Model", kSheetSide, kSheetSide);
        Texture(model / "sheet.png");
        for (int m = 0; m < mods; ++m) {
            const fs::path mod = folder / "Mods" / ("mod" + std::to_string(m));
            MbTest::WriteMeta(mod, "Bench mod " + std::to_string(m), "five characters");
            for (int c = 0; c < kCharactersPerMod; ++c) {
                const fs::path character = mod / "Characters" / ("c" + std::to_string(c));
                fs::create_directories(character);
                for (const char *file :
                     {"sheet.png", "icon.png", "icon-ded.png", "character.xml"}) {
                    fs::copy_file(model / file, character / file);
                }
                const std::string dat = (model / "character.dat").string();
                fs::copy_file(dat, character / "character.dat");
                for (const char *file : {"sheet.png", "icon.png", "icon-ded.png"}) {
                    images.push_back((character / file).string());
                }
            }
        }
    }
    ~Fixture() { fs::remove_all(folder); }

    // Gives the model sheet some texture inside the figures, as drawn sheets have, so that
    // it does not compress to almost nothing.
    static void Texture(const fs::path &sheetPath) {
        MbTest::Pixels sheet(kSheetSide, kSheetSide);
        std::string error;
        auto decoded = Engine::DecodeImageFile(sheetPath.string(), &error);
        if (!decoded) {
            return;
        }
        sheet.rgba = std::move(decoded->rgba);
        uint32_t noise = 12345;
        for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
            noise = noise * 1664525u + 1013904223u;
            if (sheet.rgba[i + 3] != 0) {
                sheet.rgba[i] = static_cast<uint8_t>(sheet.rgba[i] ^ ((noise >> 24) & 0x0f));
            }
        }
        MbTest::WritePng(sheetPath, sheet);
    }

    std::string modsFolder() const { return (folder / "Mods").string() + "/"; }
};

Fixture &TheFixture() {
    static Fixture fixture;
    return fixture;
}

int Threads() {
    return Marrowbeat::ModLoadJob::DefaultThreads();
}

// The game's path: MenuMenager::LoadMods does exactly this.
void BM_LoadMods(benchmark::State &state) {
    Fixture &f = TheFixture();
    std::unique_ptr<Marrowbeat::ModLoadJob> job;
    for (auto _ : state) {
        // The previous load's mods are released outside the measure.
        state.PauseTiming();
        job.reset();
        state.ResumeTiming();
        // A budget for images as large as the fixture needs: what is measured is the loading.
        job = std::make_unique<Marrowbeat::ModLoadJob>((std::size_t{96} << 20) *
                                                       static_cast<std::size_t>(f.mods));
        job->Begin(f.modsFolder(), Threads());
        job->Finish();
        if (job->LoadedMods().size() != static_cast<std::size_t>(f.mods)) {
            state.SkipWithError("not every mod loaded");
        }
        benchmark::DoNotOptimize(job->cards().data());
    }
    job.reset();
    state.counters["mods"] = f.mods;
    state.counters["images"] = static_cast<double>(f.images.size());
    state.counters["threads"] = Threads();
}

// The same PNG files decoded and dropped, on as many threads.
void BM_DecodeSameImages(benchmark::State &state) {
    Fixture &f = TheFixture();
    for (auto _ : state) {
        std::atomic<std::size_t> next{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads(); ++t) {
            workers.emplace_back([&] {
                for (std::size_t i = next++; i < f.images.size(); i = next++) {
                    std::string error;
                    auto pixels = Engine::DecodeImageFile(f.images[i], &error);
                    if (!pixels) {
                        ++failed;
                    }
                    benchmark::DoNotOptimize(pixels);
                }
            });
        }
        for (auto &w : workers) {
            w.join();
        }
        if (failed > 0) {
            state.SkipWithError("an image did not decode");
        }
    }
    state.counters["images"] = static_cast<double>(f.images.size());
    state.counters["threads"] = Threads();
}

// 24 mods whose icons are 8192 x 8192 (a few hundred kilobytes each, 256 MB each decoded
// whole): icons are decoded at the size they are shown, so the load's peak memory stays far
// below one such image. Runs first: "peakMB" is the process's peak so far.
void BM_LoadBigIcons(benchmark::State &state) {
    const fs::path folder =
        fs::temp_directory_path() / ("mb_icons_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    MbTest::WriteFlatPng(folder / "icon.png", 8192, 8192, {200, 100, 50, 255});
    for (int m = 0; m < 24; ++m) {
        const fs::path mod = folder / "Mods" / ("mod" + std::to_string(m));
        MbTest::WriteMeta(mod, "Icon mod " + std::to_string(m), "a big icon");
        fs::copy_file(folder / "icon.png", mod / "icon.png");
    }
    for (auto _ : state) {
        Marrowbeat::ModLoadJob job;
        job.Begin((folder / "Mods").string() + "/", Threads());
        job.Finish();
        if (job.LoadedMods().size() != 24 || job.LoadedMods().front()->modIcon == nullptr) {
            state.SkipWithError("not every mod loaded with its icon");
        }
    }
    fs::remove_all(folder);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["threads"] = Threads();
}

BENCHMARK(BM_LoadBigIcons)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_DecodeSameImages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadMods)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
