// Chart reading speed: a generated 5 MB chart read into ZibSong, beside the time simdjson
// alone needs to walk the same text, and the time SaveSong takes to write it back. The usual
// chart is read in one pass over its text; a chart with a number in exponent form under a key
// the game does not use is read in that pass too, and one the pass leaves to the general
// reading (here for a value nested deeper than the pass follows) is measured as well. Each figure
// is printed beside its goal and the simdjson kernel it was taken with: bench/chart-kernels.sh runs
// it under every kernel the machine has.
#include "chart/ZibSong.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// What a chart holds beside its notes: nothing unusual, a number with an exponent under a key
// the game does not use (read in one pass all the same), or a value there nested 70 levels
// deep (which the one-pass reading leaves to the general one).
enum class Extra { None = 0, Exponent = 1, DeepUnusedValue = 2 };

// Deterministic chart of `notes` notes in sections of 16, with fractional times and holds.
std::string MakeChart(std::size_t notes, Extra extra = Extra::None) {
    {
        std::string s =
            R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,)"
            R"("sectionLengths":[16,[4, 4]],"song":"Bench","comment":"a \"quoted\" word",)";
        if (extra == Extra::DeepUnusedValue) {
            s += "\"editorState\":" + std::string(70, '[') + std::string(70, ']') + ",";
        }
        s += extra == Extra::Exponent ? R"("editorZoom":1.5e2,"notes":[)" : R"("notes":[)";
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        double time = 0;
        std::size_t made = 0;
        for (int section = 0; made < notes; ++section) {
            if (section > 0) {
                s += ',';
            }
            s += R"({"mustHitSection":)";
            s += (section % 2 == 0) ? "true" : "false";
            s += R"(,"typeOfSection":0,"lengthInSteps":16,"sectionNotes":[)";
            for (int n = 0; n < 16; ++n, ++made) {
                if (n > 0) {
                    s += ',';
                }
                time += 125.0 + (next() % 1000) / 1000.0;
                char note[96];
                std::snprintf(note, sizeof note, "[%.3f,%u,%u]", time, next() % 8,
                              (next() % 4 == 0) ? next() % 1200 : 0u);
                s += note;
            }
            s += "],\"bpm\":150";
            if (section % 50 == 49) {
                s += R"(,"changeBPM":true)";
            }
            s += '}';
        }
        s += R"(],"bpm":150,"sections":0},"bpm":0,"sections":0,"notes":null})";
        return s;
    }
}

// About 5 MB: the size the single-size benchmarks use.
const std::string &Chart() {
    static const std::string text = MakeChart(202768);
    return text;
}

// This thread's processor time (its page faults included): what a read costs, however busy
// the rest of the machine is.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Visits every value of the document once, reading numbers' text: the least any reader
// of this document must do.
std::size_t Walk(simdjson::ondemand::value value) {
    std::size_t count = 0;
    switch (value.type()) {
    case simdjson::ondemand::json_type::array:
        for (auto element : value.get_array()) {
            count += Walk(element.value());
        }
        break;
    case simdjson::ondemand::json_type::object:
        for (auto field : value.get_object()) {
            count += Walk(field.value());
        }
        break;
    case simdjson::ondemand::json_type::number:
        count += value.raw_json_token().size();
        break;
    default:
        count += 1;
        break;
    }
    return count;
}

void BM_SimdjsonWalk(benchmark::State &state) {
    const std::string &text = Chart();
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        // simdjson needs its padding: the chart reader pays for the same copy.
        simdjson::padded_string padded(text);
        simdjson::ondemand::document doc = parser.iterate(padded);
        simdjson::ondemand::value root = doc.get_value();
        benchmark::DoNotOptimize(Walk(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SimdjsonWalk)->Unit(benchmark::kMillisecond);

void BM_ReadZibSong(benchmark::State &state) {
    const std::string &text = Chart();
    std::size_t notes = 0;
    for (auto _ : state) {
        Marrowbeat::ZibSong song(text, Marrowbeat::ZibSong::DataReadType::AsRawJson);
        notes = 0;
        for (const auto &section : song.Sections) {
            notes += section.Notes.size();
        }
        benchmark::DoNotOptimize(notes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_ReadZibSong)->Unit(benchmark::kMillisecond);

// Both reads of the same text in one process, alternating, with their ratio: the chart reader
// against the least any reader must do. Run at 1k to 1M notes to show the cost per note.
void BM_ChartReadOverWalk(benchmark::State &state) {
    const auto extra = static_cast<Extra>(state.range(1));
    const std::string text = MakeChart(static_cast<std::size_t>(state.range(0)), extra);
    simdjson::ondemand::parser parser;
    double walkSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        {
            simdjson::padded_string padded(text);
            simdjson::ondemand::document doc = parser.iterate(padded);
            simdjson::ondemand::value root = doc.get_value();
            benchmark::DoNotOptimize(Walk(root));
        }
        const double t1 = ThreadSeconds();
        {
            Marrowbeat::ZibSong song(text, Marrowbeat::ZibSong::DataReadType::AsRawJson);
            benchmark::DoNotOptimize(song.Sections.size());
        }
        const double t2 = ThreadSeconds();
        walkSeconds += t1 - t0;
        readSeconds += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["walk_ms"] = walkSeconds / n * 1e3;
    state.counters["read_ms"] = readSeconds / n * 1e3;
    state.counters["read/walk"] = readSeconds / walkSeconds;
    state.counters["ns_per_note"] = readSeconds / n * 1e9 / static_cast<double>(state.range(0));
    // The goal beside the figure: the one-pass reading at most twice the walk, the general
    // reading at most three times.
    const double goal = extra == Extra::DeepUnusedValue ? 3.0 : 2.0;
    state.counters["goal"] = goal;
    const char *const kinds[] = {"usual chart", "exponent under an unused key",
                                 "general reading (a value 70 levels deep)"};
    state.SetLabel(std::string(simdjson::get_active_implementation()->name()) + ", " +
                   kinds[state.range(1)] + ": read/walk " +
                   (readSeconds <= goal * walkSeconds ? "meets" : "MISSES") +
                   " goal <= " + (goal == 2.0 ? "2" : "3"));
}
// Second argument: what the chart holds beside its notes (Extra).
BENCHMARK(BM_ChartReadOverWalk)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Args({1000, 2})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond);

class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
};

void BM_SaveSong(benchmark::State &state) {
    Marrowbeat::ZibSong song(Chart(), Marrowbeat::ZibSong::DataReadType::AsRawJson);
    std::string path = (std::filesystem::temp_directory_path() / "mb_bench_chart.json").string();
    NullBuffer sink;
    std::ostream progress(&sink);
    for (auto _ : state) {
        song.SaveSong(path, progress);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Chart().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveSong)->Unit(benchmark::kMillisecond);

} // namespace

// `--kernels` lists the simdjson kernels this machine can run, one a line, and stops: a
// kernel forced on a processor without its instructions would crash rather than refuse.
int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--kernels") == 0) {
        for (const simdjson::implementation *kernel : simdjson::get_available_implementations()) {
            if (kernel->supported_by_runtime_system()) {
                std::printf("%s\n", kernel->name().c_str());
            }
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
