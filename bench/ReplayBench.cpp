// Re-judging a replay without the game, as `mbtool replay-check` does it: a chart of 100,000
// user notes and a replay that presses every one of them, each frame 16-17 ms apart.
#include "chart/ZibSong.h"
#include "mbtool/MbTool.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayJudge.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kNotes = 100000;

struct Fixture {
    std::string chart;
    std::string replayText;
};

const Fixture &Data() {
    static const Fixture f = [] {
        Fixture out;
        std::string &s = out.chart;
        s = R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,)"
            R"("sectionLengths":[],"song":"Bench","notes":[)";
        Marrowbeat::ReplayData r;
        r.song = "Bench";
        r.difficulty = "normal";
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        // Notes 100 ms apart, lanes in turn; every tenth with a short hold.
        int made = 0;
        for (int section = 0; made < kNotes; ++section) {
            s += section > 0 ? "," : "";
            s += R"({"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[)";
            for (int n = 0; n < 16 && made < kNotes; ++n, ++made) {
                const std::int64_t t = 1000 + static_cast<std::int64_t>(made) * 100;
                const int lane = made % 4;
                const int hold = made % 10 == 0 ? 60 : 0;
                char note[64];
                std::snprintf(note, sizeof note, "%s[%lld,%d,%d]", n > 0 ? "," : "",
                              static_cast<long long>(t), lane, hold);
                s += note;
                // A press up to 120 ms off either way, held 50 ms (past a hold's piece).
                const std::int64_t down = t + static_cast<std::int64_t>(next() % 241) - 120;
                const std::int64_t up = down + 80;
                const auto frameOf = [](std::int64_t ms) { return (ms * 3 + 49) / 50 * 50 / 3; };
                r.events.push_back(
                    {lane, true, down, down * 1'000'000, frameOf(down), frameOf(down) - 17});
                r.events.push_back(
                    {lane, false, up, up * 1'000'000, frameOf(up), frameOf(up) - 17});
            }
            s += "],\"bpm\":150}";
        }
        s += R"(],"bpm":150,"sections":0},"bpm":0,"sections":0,"notes":null})";
        // In time order, as the game writes them.
        std::stable_sort(r.events.begin(), r.events.end(),
                         [](const auto &a, const auto &b) { return a.noteMs < b.noteMs; });
        r.chartHash = Marrowbeat::ReplayFile::ChartHash(s);
        r.lastFrameMs = 1000 + static_cast<std::int64_t>(kNotes) * 100 + 1000;
        out.replayText = Marrowbeat::ReplayFile::Write(r);
        return out;
    }();
    return f;
}

// The files mbtool replay-check reads, written once.
struct Files {
    std::string replay;
    std::string chart;
};

const Files &OnDisk() {
    static const Files files = [] {
        const Fixture &f = Data();
        const std::filesystem::path dir = std::filesystem::path(MB_BINARY_DIR) / "bench-replay";
        std::filesystem::create_directories(dir);
        Files out{(dir / "bench.mbreplay").string(), (dir / "bench.json").string()};
        std::ofstream(out.replay, std::ios::binary) << f.replayText;
        std::ofstream(out.chart, std::ios::binary) << f.chart;
        return out;
    }();
    return files;
}

// The whole of `mbtool replay-check FILE CHART`: both files read, the replay parsed, the
// chart's hash checked, the chart parsed and the play re-judged, the counters printed.
void BM_ReplayCheckCommand(benchmark::State &state) {
    const Files &files = OnDisk();
    std::string printed;
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (Marrowbeat::MbTool::Run({"replay-check", files.replay, files.chart}, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        printed = out.str();
        benchmark::DoNotOptimize(printed);
    }
    state.counters["notes"] = kNotes;
    state.SetLabel(printed.substr(0, printed.find(",\"bad\"")));
}
BENCHMARK(BM_ReplayCheckCommand)->Unit(benchmark::kMillisecond);

// Its parts: the replay text parsed, the chart parsed, the judging alone.
void BM_ReplayParse(benchmark::State &state) {
    const Fixture &f = Data();
    for (auto _ : state) {
        Marrowbeat::ReplayData replay;
        std::string error;
        Marrowbeat::ReplayFile::Parse(f.replayText, replay, error);
        benchmark::DoNotOptimize(replay);
    }
}
BENCHMARK(BM_ReplayParse)->Unit(benchmark::kMillisecond);

void BM_ReplayChartRead(benchmark::State &state) {
    const Fixture &f = Data();
    for (auto _ : state) {
        const Marrowbeat::ZibSong chart(f.chart, Marrowbeat::ZibSong::DataReadType::AsRawJson);
        benchmark::DoNotOptimize(chart);
    }
}
BENCHMARK(BM_ReplayChartRead)->Unit(benchmark::kMillisecond);

void BM_ReplayJudgeOnly(benchmark::State &state) {
    const Fixture &f = Data();
    const Marrowbeat::ZibSong chart(f.chart, Marrowbeat::ZibSong::DataReadType::AsRawJson);
    Marrowbeat::ReplayData replay;
    std::string error;
    Marrowbeat::ReplayFile::Parse(f.replayText, replay, error);
    Marrowbeat::ReplayCounters counters;
    for (auto _ : state) {
        if (!Marrowbeat::ReplayJudge::Judge(chart, replay, counters, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(counters);
    }
    state.counters["hits"] = counters.stats.hitNotes;
    state.counters["misses"] = counters.stats.missedHits;
}
BENCHMARK(BM_ReplayJudgeOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
