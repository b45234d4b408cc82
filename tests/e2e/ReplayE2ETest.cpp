// Replays end to end: a scripted imperfect play is recorded, watched headless and judged
// line for line alike; a replay of another chart and a cut-short one are refused.
#include "common/ShadowAssets.h"
#include "e2e/SongRun.h"
#include "mbtool/MbTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace MbTest;

constexpr int kSongFrames = 6000;

// Every head note pressed with an error that walks from 130 ms early to 130 ms late, every
// seventh left alone, a stray press between some notes, holds let go halfway now and then.
std::string ImperfectPlay(const std::vector<Note> &notes, long long zero) {
    std::vector<std::pair<long long, std::string>> lines;
    int k = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note &n = notes[i];
        if (n.hold) {
            continue;
        }
        ++k;
        float end = n.time;
        float next = 1e9f;
        for (std::size_t j = i + 1; j < notes.size(); ++j) {
            if (notes[j].lane != n.lane) {
                continue;
            }
            if (notes[j].hold) {
                end = notes[j].time;
            } else {
                next = notes[j].time;
                break;
            }
        }
        if (k % 7 == 0) {
            continue;
        }
        const long long error = (k * 37) % 261 - 130;
        const long long down = zero + static_cast<long long>(n.time) + error;
        long long up = zero + static_cast<long long>(k % 5 == 0 ? (n.time + end) / 2 : end) + 30;
        up = std::min(up, zero + static_cast<long long>(next) - 140);
        up = std::max(up, down + 5);
        lines.push_back({down, std::string(" key down ") + kLaneKeys[n.lane]});
        lines.push_back({up, std::string(" key up ") + kLaneKeys[n.lane]});
        if (k % 4 == 0 && next - n.time > 600) {
            // A press that finds nothing to hit: a miss with ghost tapping off.
            const long long stray = zero + static_cast<long long>(n.time) + 300;
            lines.push_back({stray, std::string(" key down ") + kLaneKeys[(n.lane + 1) % 4]});
            lines.push_back({stray + 20, std::string(" key up ") + kLaneKeys[(n.lane + 1) % 4]});
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string script;
    for (const auto &[ms, text] : lines) {
        script += std::to_string(ms) + text + "\n";
    }
    return script;
}

// The lines of judgement and the song's end: what a replay must reproduce.
std::vector<std::string> Judged(const GameRun &run) {
    std::vector<std::string> out;
    for (const char *prefix : {"hit ", "miss ", "end", "zero "}) {
        for (const std::string &l : run.Lines(prefix)) {
            out.push_back(l);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
        return a.rfind("zero", 0) == 0 && b.rfind("zero", 0) != 0;
    });
    return out;
}

std::vector<fs::path> Replays(const fs::path &data, const std::string &song) {
    std::vector<fs::path> out;
    const fs::path folder = data / "replays" / song;
    if (!fs::is_directory(folder)) {
        return out;
    }
    for (const auto &e : fs::directory_iterator(folder)) {
        out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class ReplayE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-replay" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }

    // The recorded play and its replay file.
    std::pair<GameRun, fs::path> RecordPlay() {
        const GameRun probe =
            RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
        const long long zero = Zero(probe);
        EXPECT_GT(zero, 0) << probe.judgements;
        const std::string script = ImperfectPlay(
            PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string()), zero);
        GameRun play = RunSong(root, assets, root / "play-data", {"--play", "Tutorame"}, script,
                               kSongFrames, "play");
        const auto files = Replays(root / "play-data", "Tutorame");
        EXPECT_EQ(files.size(), 1u) << play.log;
        return {play, files.empty() ? fs::path() : files.front()};
    }

    fs::path root;
    fs::path assets;
};

TEST_F(ReplayE2ETest, AWatchedReplayJudgesEveryNoteAsThePlayDid) {
    const auto [play, file] = RecordPlay();
    ASSERT_EQ(play.exitCode, 0) << play.log;
    ASSERT_FALSE(file.empty());
    // The play was imperfect: misses, several ratings and a stray press among them.
    ASSERT_GT(play.Lines("miss side=1").size(), 3u) << play.judgements;
    ASSERT_FALSE(play.Lines("end").empty()) << play.judgements;
    int ratings = 0;
    for (const char *r : {"Sick", "Good", "Bad", "Shit"}) {
        ratings += play.judgements.find("rating=" + std::string(r)) != std::string::npos;
    }
    ASSERT_GE(ratings, 3);

    const fs::path watchData = root / "watch-data";
    const GameRun watch =
        RunSong(root, assets, watchData, {"--replay", file.string()}, "", kSongFrames, "watch");
    ASSERT_EQ(watch.exitCode, 0) << watch.log;
    EXPECT_EQ(Judged(watch), Judged(play));
    // Watching writes no statistics and records no replay of its own.
    EXPECT_FALSE(fs::exists(watchData / "songdata" / "Tutorame" / "stats.dat"));
    EXPECT_TRUE(Replays(watchData, "Tutorame").empty());
    EXPECT_TRUE(watch.Lines("stats ").empty()) << watch.judgements;

    // Re-judged without the game: the counters of the results screen and the last health.
    std::ostringstream out;
    std::ostringstream err;
    const std::string chart = (assets / "songs" / "Tutorame" / "normal.json").string();
    ASSERT_EQ(Marrowbeat::MbTool::Run({"replay-check", file.string(), chart}, out, err), 0)
        << err.str();
    const auto results = play.Lines("results song=");
    ASSERT_EQ(results.size(), 1u) << play.judgements;
    const std::string &r = results.front();
    const auto judged = [&] {
        std::vector<std::string> v = play.Lines("hit ");
        for (const std::string &m : play.Lines("miss ")) {
            v.push_back(m);
        }
        return v;
    }();
    // The last judgement in the log's own order carries the final health.
    std::string lastTally;
    {
        std::istringstream in(play.judgements);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("hit ", 0) == 0 || line.rfind("miss ", 0) == 0) {
                lastTally = line;
            }
        }
    }
    const long long hp = std::clamp(Number(lastTally, "hp"), 0LL, 100LL);
    const std::string want =
        "{\"score\":" + Field(r, "score") + ",\"combo\":" + Field(lastTally, "combo") +
        ",\"highestCombo\":" + Field(r, "combo") + ",\"sick\":" + Field(r, "sick") +
        ",\"good\":" + Field(r, "good") + ",\"bad\":" + Field(r, "bad") +
        ",\"shit\":" + Field(r, "shit") + ",\"misses\":" + Field(r, "misses");
    EXPECT_EQ(out.str().substr(0, want.size()), want) << out.str();
    EXPECT_NE(out.str().find(",\"hp\":" + std::to_string(hp) + ",\"result\":\"finished\"}"),
              std::string::npos)
        << out.str() << lastTally;
    EXPECT_FALSE(judged.empty());

    // Against another chart it refuses.
    const fs::path edited = root / "edited.json";
    std::ofstream(edited) << ReadText(chart) << " ";
    std::ostringstream out2;
    std::ostringstream err2;
    EXPECT_EQ(Marrowbeat::MbTool::Run({"replay-check", file.string(), edited.string()}, out2, err2),
              1);
    EXPECT_NE(err2.str().find("recorded on another chart"), std::string::npos) << err2.str();
}

TEST_F(ReplayE2ETest, AReplayOfAnEditedChartOrCutShortIsRefused) {
    const auto [play, file] = RecordPlay();
    ASSERT_FALSE(file.empty());
    // The same song with one byte more in its chart.
    const fs::path shadow = root / "edited-assets";
    ShadowAssets(assets, shadow,
                 {{"songs/Tutorame/normal.json",
                   ReadText(assets / "songs" / "Tutorame" / "normal.json") + " "}});
    const fs::path logFile = root / "edited.log";
    const int edited = RunGameProcess({MB_GAME_EXE, "--headless", "--frames", "900", "--data-dir",
                                       (root / "edited-data").string(), "--assets", shadow.string(),
                                       "--replay", file.string()},
                                      logFile.string());
    EXPECT_EQ(edited, 2);
    const std::string editedLog = ReadText(logFile);
    EXPECT_NE(editedLog.find("recorded on another chart"), std::string::npos) << editedLog;
    EXPECT_FALSE(fs::exists(root / "edited-data" / "songdata"));

    // Cut in the middle of its events: refused before anything starts, with the line.
    const std::string text = ReadText(file);
    std::size_t cut = 0;
    int lines = 0;
    while (lines < 21 && (cut = text.find('\n', cut)) != std::string::npos) {
        ++cut;
        ++lines;
    }
    ASSERT_EQ(lines, 21) << text;
    const fs::path shortFile = root / "short.mbreplay";
    std::ofstream(shortFile, std::ios::binary) << text.substr(0, cut);
    const fs::path shortLog = root / "short.log";
    const int refused = RunGameProcess({MB_GAME_EXE, "--headless", "--frames", "10", "--data-dir",
                                        (root / "short-data").string(), "--assets", assets.string(),
                                        "--replay", shortFile.string()},
                                       shortLog.string());
    EXPECT_EQ(refused, 2);
    const std::string shortText = ReadText(shortLog);
    EXPECT_NE(shortText.find("line 22: the replay is cut short"), std::string::npos) << shortText;
}

} // namespace
