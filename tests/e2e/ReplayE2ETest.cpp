// Replays end to end: a scripted imperfect play is recorded, watched headless and judged
// line for line alike; a replay of another chart and a cut-short one are refused.
#include "common/ShadowAssets.h"
#include "e2e/SongRun.h"
#include "mbtool/MbTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace MbTest;

constexpr int kSongFrames = 6000;

// Every head note pressed with an error that walks from 130 ms early to 130 ms late, every
// seventh left alone, a stray press between some notes, holds let go halfway now and then.
// With touchEvery, every such head note is pressed (and held) with a finger on its lane's
// button of the default layout (four strips side by side) instead of the key. Notes from
// stopAt on are left alone.
std::string ImperfectPlay(const std::vector<Note> &notes, long long zero, int touchEvery = 0,
                          float stopAt = 1e9f) {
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
        if (k % 7 == 0 || n.time >= stopAt) {
            continue;
        }
        const long long error = (k * 37) % 261 - 130;
        const long long down = zero + static_cast<long long>(n.time) + error;
        long long up = zero + static_cast<long long>(k % 5 == 0 ? (n.time + end) / 2 : end) + 30;
        up = std::min(up, zero + static_cast<long long>(next) - 140);
        up = std::max(up, down + 5);
        if (touchEvery > 0 && k % touchEvery == 0) {
            // One finger per lane, in the middle of its strip.
            const std::string where =
                " " + std::to_string(n.lane) + " " + std::to_string(n.lane * 320 + 160) + " 360";
            lines.push_back({down, " pointer down" + where});
            lines.push_back({up, " pointer up" + where});
        } else {
            lines.push_back({down, std::string(" key down ") + kLaneKeys[n.lane]});
            lines.push_back({up, std::string(" key up ") + kLaneKeys[n.lane]});
        }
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

// What mbtool replay-check must print for a play, from its judgement log: the counters of
// its results line (none for a failed play) and the health and combo of its last judgement.
struct WantedCounters {
    std::string start; // {"score":..,...,"misses":N
    std::string end;   // ,"hp":N,"result":"..."}
};

WantedCounters CountersOf(const std::string &judgements, bool failed) {
    // The last judgement in the log's own order carries the final health and combo.
    std::string lastTally;
    int sick = 0, good = 0, bad = 0, shit = 0;
    {
        std::istringstream in(judgements);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("hit ", 0) == 0 || line.rfind("miss ", 0) == 0) {
                lastTally = line;
            }
            if (line.rfind("hit side=1", 0) == 0 && Field(line, "hold") == "0") {
                const std::string r = Field(line, "rating");
                sick += r == "Sick";
                good += r == "Good";
                bad += r == "Bad";
                shit += r == "Shit";
            }
        }
    }
    const long long hp = std::clamp(Number(lastTally, "hp"), 0LL, 100LL);
    std::string highest = "0";
    std::string misses = "0";
    std::istringstream in(judgements);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("results song=", 0) == 0) {
            highest = Field(line, "combo");
            misses = Field(line, "misses");
            EXPECT_EQ(Field(line, "sick"), std::to_string(sick));
            EXPECT_EQ(Field(line, "shit"), std::to_string(shit));
        }
    }
    if (failed) {
        // No results screen after a defeat: the misses are counted from the log, and the
        // highest combo is the longest run of combos the log shows.
        long long top = 0;
        int missCount = 0;
        std::istringstream again(judgements);
        for (std::string line; std::getline(again, line);) {
            if (line.rfind("miss side=1", 0) == 0) {
                ++missCount;
            }
            if (line.rfind("hit side=1", 0) == 0 || line.rfind("miss side=1", 0) == 0) {
                top = std::max(top, Number(line, "combo"));
            }
        }
        highest = std::to_string(top);
        misses = std::to_string(missCount);
    }
    return {"{\"score\":" + Field(lastTally, "score") + ",\"combo\":" + Field(lastTally, "combo") +
                ",\"highestCombo\":" + highest + ",\"sick\":" + std::to_string(sick) +
                ",\"good\":" + std::to_string(good) + ",\"bad\":" + std::to_string(bad) +
                ",\"shit\":" + std::to_string(shit) + ",\"misses\":" + misses,
            ",\"hp\":" + std::to_string(hp) + ",\"result\":\"" + (failed ? "failed" : "finished") +
                "\"}"};
}

// mbtool replay-check's line for a replay against the song's chart.
std::string ReplayCheck(const fs::path &file, const fs::path &assets) {
    std::ostringstream out;
    std::ostringstream err;
    const std::string chart = (assets / "songs" / "Tutorame" / "normal.json").string();
    EXPECT_EQ(Marrowbeat::MbTool::Run({"replay-check", file.string(), chart}, out, err), 0)
        << err.str();
    return out.str();
}

void ExpectCounters(const std::string &printed, const WantedCounters &want) {
    EXPECT_EQ(printed.substr(0, want.start.size()), want.start) << printed;
    EXPECT_NE(printed.find(want.end), std::string::npos) << printed << "\nwanted " << want.end;
}

// The judgement lines of one stretch of a log with each press's engine clock told from that
// stretch's note clock zero, so that two plays of one process compare.
std::vector<std::string> Relative(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    long long zero = 0;
    for (const std::string &line : lines) {
        if (line.rfind("zero ", 0) == 0) {
            zero = Number(line, "clock");
            continue;
        }
        if (line.rfind("hit ", 0) != 0 && line.rfind("miss ", 0) != 0 && line != "end") {
            continue;
        }
        std::string l = line;
        for (const std::string key : {"press", "release"}) {
            const std::string moment = Field(line, key);
            if (!moment.empty()) {
                const std::string from = " " + key + "=" + moment;
                l.replace(l.find(from), from.size(),
                          " " + key + "=" + std::to_string(std::atoll(moment.c_str()) - zero));
            }
        }
        out.push_back(l);
    }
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

TEST_F(ReplayE2ETest, LaneButtonPressesAreRecordedAndTheResultsScreenWatchesThePlayAgain) {
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    std::string script = ImperfectPlay(notes, zero, 3);
    // Taps on the results screen's "watch replay" button over the seconds after the song's
    // end: the first one the screen takes watches the replay (a tap anywhere else would go
    // on; the strips under the screen take none of them).
    const long long songEnd = zero + static_cast<long long>(notes.back().time) + 2000;
    for (long long ms = songEnd; ms < songEnd + 10000; ms += 300) {
        script += std::to_string(ms) + " pointer down 0 1110 670\n" + std::to_string(ms + 40) +
                  " pointer up 0 1110 670\n";
    }
    // Then R, all through the watch (it does nothing during a song): on the watch's own
    // results it watches once more.
    for (long long ms = songEnd + 20000; ms < songEnd + 120000; ms += 300) {
        script += std::to_string(ms) + " key down r\n" + std::to_string(ms + 40) + " key up r\n";
    }
    const GameRun run = RunSong(root, assets, root / "play-data", {"--play", "Tutorame"}, script,
                                kSongFrames * 3, "play");
    ASSERT_EQ(run.exitCode, 0) << run.log;

    // The play's log, then the watch's and the second watch's, each up to its results line.
    std::vector<std::string> lines[3];
    int part = 0;
    {
        std::istringstream in(run.judgements);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("results: watching the replay ", 0) == 0 && part < 2) {
                ++part;
                continue;
            }
            lines[part].push_back(line);
        }
    }
    ASSERT_EQ(part, 2) << run.judgements;
    EXPECT_EQ(run.judgements.find("results closed"), std::string::npos) << run.judgements;
    const auto played = Relative(lines[0]);
    const auto watched = Relative(lines[1]);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "end");
    EXPECT_EQ(watched, played);
    EXPECT_EQ(Relative(lines[2]), played);
    // Fingers did part of it: presses on lanes with nothing to hit as well as hits.
    int touched = 0;
    const auto files = Replays(root / "play-data", "Tutorame");
    ASSERT_EQ(files.size(), 1u) << run.log; // the watch recorded nothing
    {
        std::istringstream in(ReadText(files.front()));
        for (std::string line; std::getline(in, line);) {
            touched += line.rfind("d 8 ", 0) == 0 || line.rfind("d 9 ", 0) == 0 ||
                       line.rfind("d 10 ", 0) == 0 || line.rfind("d 11 ", 0) == 0;
        }
    }
    EXPECT_GT(touched, 5);
    // The watch's results keep no best and name the replay.
    const auto results = run.Lines("results song=");
    ASSERT_EQ(results.size(), 3u) << run.judgements;
    EXPECT_EQ(Field(results[1], "best"), "replay");
    EXPECT_EQ(Field(results[2], "best"), "replay");
    EXPECT_EQ(Field(results[1], "score"), Field(results[0], "score"));
    EXPECT_TRUE(run.Lines("stats ").size() == 1u) << run.judgements;
    // Re-judged without the game: the same counters.
    std::string playLog;
    for (const std::string &l : lines[0]) {
        playLog += l + "\n";
    }
    ExpectCounters(ReplayCheck(files.front(), assets), CountersOf(playLog, false));
}

TEST_F(ReplayE2ETest, AFailedPlayIsRecordedAndItsReplayFailsAtTheSameNote) {
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    // The first notes played (imperfectly), then nothing: the health runs out.
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    const std::string script = ImperfectPlay(notes, zero, 0, notes[notes.size() / 3].time);
    const GameRun play = RunSong(root, assets, root / "play-data", {"--play", "Tutorame"}, script,
                                 kSongFrames, "play");
    ASSERT_EQ(play.exitCode, 0) << play.log;
    EXPECT_TRUE(play.Lines("end").empty()) << play.judgements;
    EXPECT_TRUE(play.Lines("results song=").empty()) << play.judgements;
    ASSERT_GT(play.Lines("hit side=1").size(), 5u) << play.judgements;
    const auto files = Replays(root / "play-data", "Tutorame");
    ASSERT_EQ(files.size(), 1u) << play.log;
    EXPECT_NE(ReadText(files.front()).find("\nresult failed\n"), std::string::npos);

    const fs::path watchData = root / "watch-data";
    const GameRun watch = RunSong(root, assets, watchData, {"--replay", files.front().string()}, "",
                                  kSongFrames, "watch");
    ASSERT_EQ(watch.exitCode, 0) << watch.log;
    // Every judgement up to the one that emptied the health, and nothing after it.
    EXPECT_EQ(Judged(watch), Judged(play));
    EXPECT_EQ(Number(Judged(watch).back(), "hp"), Number(Judged(play).back(), "hp"));
    EXPECT_LE(Number(Judged(play).back(), "hp"), 0) << Judged(play).back();
    EXPECT_FALSE(fs::exists(watchData / "songdata"));
    EXPECT_TRUE(Replays(watchData, "Tutorame").empty());
    ExpectCounters(ReplayCheck(files.front(), assets), CountersOf(play.judgements, true));
}

// One imperfect play that ends in defeat, with keys and fingers, a pause, a finger held
// through the pause and a key let go during it: the play, the watch of its replay and
// mbtool replay-check judge it alike.
TEST_F(ReplayE2ETest, APausedPlayOfKeysAndFingersThatIsLostIsWatchedAndReJudgedAlike) {
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    // The pause: two seconds (120 frames) just before a hold note a sixth into the song.
    std::size_t h = notes.size() / 6;
    while (h + 1 < notes.size() && !(notes[h + 1].hold && !notes[h].hold)) {
        ++h;
    }
    ASSERT_LT(h + 1, notes.size());
    const int holdLane = notes[h].lane;
    float holdEnd = notes[h].time;
    for (std::size_t j = h + 1; j < notes.size() && notes[j].hold; ++j) {
        holdEnd = notes[j].lane == holdLane ? notes[j].time : holdEnd;
    }
    const long long pauseAt = zero + static_cast<long long>(notes[h].time) - 400;
    const long long pauseMs = 2000;
    // Played imperfectly (every third pressed head note with a finger) up to two thirds in,
    // then nothing: the health runs out. The hold's lane is left alone around the hold.
    const std::string played = ImperfectPlay(notes, zero, 3, notes[notes.size() * 2 / 3].time);
    const std::string lane = kLaneKeys[holdLane];
    const std::string strip = " " + std::to_string(holdLane * 320 + 160) + " 360";
    std::vector<std::pair<long long, std::string>> lines;
    {
        std::istringstream in(played);
        for (std::string line; std::getline(in, line);) {
            const long long ms = std::atoll(line.c_str());
            const std::string what = line.substr(line.find(' '));
            const bool onHoldLane =
                what.find(" " + lane) != std::string::npos ||
                what.find(" " + std::to_string(holdLane) + strip) != std::string::npos;
            if (onHoldLane && ms >= pauseAt - 600 &&
                ms <= zero + static_cast<long long>(holdEnd) + 400) {
                continue;
            }
            // What came after the pause comes that much later.
            lines.push_back({ms >= pauseAt ? ms + pauseMs : ms, what});
        }
    }
    const std::string other = " " + std::to_string(((holdLane + 2) % 4) * 320 + 160) + " 360";
    const char *const secondKeys[4] = {"a", "s", "w", "d"};
    lines.push_back({pauseAt, " key down Escape"});
    lines.push_back({pauseAt + 50, " key up Escape"});
    lines.push_back({pauseAt + pauseMs, " key down Escape"});
    lines.push_back({pauseAt + pauseMs + 50, " key up Escape"});
    // A finger on another strip held through the pause.
    lines.push_back({pauseAt - 200, " pointer down 8" + other});
    lines.push_back({pauseAt + pauseMs + 300, " pointer up 8" + other});
    // The hold's lane held on the secondary keys into the pause and let go during it: the
    // hold that follows is not held.
    lines.push_back({pauseAt - 150, std::string(" key down ") + secondKeys[holdLane]});
    lines.push_back({pauseAt + 900, std::string(" key up ") + secondKeys[holdLane]});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string script;
    for (const auto &[ms, text] : lines) {
        script += std::to_string(ms) + text + "\n";
    }
    const GameRun play = RunSong(root, assets, root / "play-data", {"--play", "Tutorame"}, script,
                                 kSongFrames, "play");
    ASSERT_EQ(play.exitCode, 0) << play.log;
    ASSERT_EQ(play.Lines("pause ").size(), 1u) << play.judgements;
    EXPECT_TRUE(play.Lines("end").empty()) << play.judgements;
    ASSERT_FALSE(Judged(play).empty());
    EXPECT_LE(Number(Judged(play).back(), "hp"), 0) << Judged(play).back();
    // Nothing took the hold's pieces: the key was let go while paused.
    for (const std::string &l :
         play.Lines("hit side=1 lane=" + std::to_string(holdLane) + " hold=1")) {
        EXPECT_FALSE(Number(l, "strum") > static_cast<long long>(notes[h].time) &&
                     Number(l, "strum") <= static_cast<long long>(holdEnd))
            << l;
    }
    const auto files = Replays(root / "play-data", "Tutorame");
    ASSERT_EQ(files.size(), 1u) << play.log;
    const std::string replay = ReadText(files.front());
    EXPECT_NE(replay.find("\nresult failed\n"), std::string::npos);
    // The release while paused is in it (lanes 12-23).
    EXPECT_NE(replay.find("\nu " + std::to_string(12 + 4 + holdLane) + " "), std::string::npos)
        << replay;

    const GameRun watch = RunSong(root, assets, root / "watch-data",
                                  {"--replay", files.front().string()}, "", kSongFrames, "watch");
    ASSERT_EQ(watch.exitCode, 0) << watch.log;
    EXPECT_EQ(Judged(watch), Judged(play));
    ExpectCounters(ReplayCheck(files.front(), assets), CountersOf(play.judgements, true));
}

// A finger on a lane button is judged at the moment its pointer event was stamped, as a key
// is, not at the frame that handles it.
TEST_F(ReplayE2ETest, AFingerIsJudgedAtItsOwnMoment) {
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    std::vector<Note> heads;
    for (const Note &n : notes) {
        if (!n.hold && (heads.empty() || n.time - heads.back().time > 400)) {
            heads.push_back(n);
        }
        if (heads.size() == 6) {
            break;
        }
    }
    ASSERT_EQ(heads.size(), 6u);
    // Off the 60 Hz frame grid by 1 to 15 ms, early and late.
    const long long errors[6] = {7, -11, 3, 13, -5, 1};
    std::string script;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const long long at = zero + static_cast<long long>(heads[i].time) + errors[i];
        const std::string where = " 0 " + std::to_string(heads[i].lane * 320 + 160) + " 360";
        script += std::to_string(at) + " pointer down" + where + "\n";
        script += std::to_string(at + 60) + " pointer up" + where + "\n";
    }
    const GameRun run =
        RunSong(root, assets, root / "play-data", {"--play", "Tutorame"}, script, 2400, "play");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const auto hits = run.Lines("hit side=1");
    std::size_t matched = 0;
    for (const std::string &l : hits) {
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (Number(l, "strum") == static_cast<long long>(heads[i].time) &&
                Number(l, "hold") == 0) {
                ++matched;
                EXPECT_EQ(Number(l, "at") - Number(l, "strum"), errors[i]) << l;
                EXPECT_EQ(Number(l, "press"),
                          zero + static_cast<long long>(heads[i].time) + errors[i])
                    << l;
            }
        }
    }
    EXPECT_EQ(matched, heads.size()) << run.judgements;
}

using MbTest::KeyTap;

// From the title to freeplay, where the tutorial is the only song of a fresh data folder.
const std::string kToFreeplay =
    KeyTap(500, "Return") + KeyTap(3200, "DownArrow") + KeyTap(3500, "Return");

TEST_F(ReplayE2ETest, FreeplayListsTheSongsReplaysNewestFirstAndWatchesTheChosenOne) {
    const auto [play, file] = RecordPlay();
    ASSERT_FALSE(file.empty());
    const std::string text = ReadText(file);
    // Three replays of the song: a good one, a newer one cut short, an older one of another
    // chart.
    const fs::path data = root / "menu-data";
    const fs::path folder = data / "replays" / "Tutorame";
    fs::create_directories(folder);
    fs::copy_file(file, folder / "20261225-100000-000.mbreplay");
    std::ofstream(folder / "20261225-110000-000.mbreplay", std::ios::binary)
        << text.substr(0, text.find('\n', text.size() / 2) + 1);
    std::string other = text;
    const std::size_t chart = other.find("\nchart fnv1a64:") + 15;
    other.replace(chart, 16, "0123456789abcdef");
    std::ofstream(folder / "20261224-090000-000.mbreplay", std::ios::binary) << other;

    // The list, the cut one chosen (refused with its line), then the good one (watched).
    const std::string script = kToFreeplay + KeyTap(6500, "r") + KeyTap(7000, "Return") +
                               KeyTap(7500, "DownArrow") + KeyTap(8000, "Return");
    const GameRun watch = RunSong(root, assets, data, {}, script, 5700, "menu-watch");
    ASSERT_EQ(watch.exitCode, 0) << watch.log;
    const auto at = [&](const std::string &what) { return watch.log.find(what); };
    ASSERT_NE(at("freeplay replays of Tutorame: 3"), std::string::npos) << watch.log;
    const std::size_t newest = at("freeplay replay: ");
    ASSERT_NE(newest, std::string::npos);
    EXPECT_NE(watch.log.find("unreadable (line", newest), std::string::npos);
    const std::size_t good = watch.log.find("freeplay replay: ", newest + 1);
    const std::size_t oldest = watch.log.find("freeplay replay: ", good + 1);
    ASSERT_NE(oldest, std::string::npos) << watch.log;
    EXPECT_LT(watch.log.find("unreadable", newest), good);
    EXPECT_NE(watch.log.find(
                  "Normal   score " + Field(play.Lines("results song=").front(), "score"), good),
              std::string::npos)
        << watch.log;
    EXPECT_NE(at("this replay cannot be watched: 20261225-110000-000.mbreplay: line "),
              std::string::npos)
        << watch.log;
    EXPECT_NE(at("the replay is cut short"), std::string::npos) << watch.log;
    EXPECT_NE(at("freeplay: watching the replay"), std::string::npos) << watch.log;
    // Watched as it was played: every judgement, no statistics, no new replay.
    const auto order = [](const GameRun &run) {
        std::vector<std::string> v;
        std::istringstream in(run.judgements);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("zero ", 0) == 0 || line.rfind("hit ", 0) == 0 ||
                line.rfind("miss ", 0) == 0 || line == "end") {
                v.push_back(line);
            }
        }
        return Relative(v);
    };
    EXPECT_FALSE(order(watch).empty()) << watch.judgements;
    EXPECT_EQ(order(watch), order(play));
    // (A fresh data folder has the tutorial's empty statistics from the start: they are
    // not written again.)
    EXPECT_TRUE(watch.Lines("stats ").empty()) << watch.judgements;
    EXPECT_EQ(Replays(data, "Tutorame").size(), 3u);

    // Escape closes the list and stays on freeplay; the replay of another chart is listed
    // and refused by the song with both hashes.
    const std::string script2 = kToFreeplay + KeyTap(6500, "r") + KeyTap(7000, "Escape") +
                                KeyTap(7500, "r") + KeyTap(8000, "UpArrow") +
                                KeyTap(8500, "Return");
    const GameRun refused = RunSong(root, assets, data, {}, script2, 1300, "menu-refused");
    ASSERT_EQ(refused.exitCode, 0) << refused.log;
    const std::size_t closed = refused.log.find("freeplay replays of Tutorame: 3");
    ASSERT_NE(closed, std::string::npos) << refused.log;
    EXPECT_EQ(refused.log.find("menu panel: main menu", closed), std::string::npos) << refused.log;
    EXPECT_NE(
        refused.log.find("recorded on another chart of \"Tutorame\" (fnv1a64:0123456789abcdef"),
        std::string::npos)
        << refused.log;
    EXPECT_TRUE(refused.Lines("hit ").empty()) << refused.judgements;
}

TEST_F(ReplayE2ETest, FreeplaySaysWhenASongHasNoReplays) {
    const fs::path shot = root / "no-replays.png";
    const GameRun run =
        RunSong(root, assets, root / "empty-data", {"--screenshot-at", "7.5:" + shot.string()},
                kToFreeplay + KeyTap(6500, "a"), 480, "empty");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("freeplay replays of Tutorame: 0"), std::string::npos) << run.log;
    EXPECT_TRUE(fs::exists(shot));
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

// The counters of a play, as the game shows them and as mbtool replay-check prints them.
struct Counters {
    long long score = 0, combo = 0, sick = 0, good = 0, bad = 0, shit = 0, misses = 0, hp = 0;
    std::string result = "finished";
    bool operator==(const Counters &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Counters &c) {
    return out << "score=" << c.score << " combo=" << c.combo << " sick=" << c.sick
               << " good=" << c.good << " bad=" << c.bad << " shit=" << c.shit
               << " misses=" << c.misses << " hp=" << c.hp << " " << c.result;
}

// The game's: its results line (none after a defeat: the log's judgements are counted) and
// the counters after its last judgement.
Counters GameCounters(const GameRun &run) {
    Counters c;
    std::string last;
    long long misses = 0;
    std::istringstream in(run.judgements);
    for (std::string line; std::getline(in, line);) {
        const bool hit = line.rfind("hit ", 0) == 0;
        if (hit || line.rfind("miss ", 0) == 0) {
            last = line;
            misses += !hit;
        }
        if (hit && line.rfind("hit side=1", 0) == 0 && Field(line, "hold") == "0") {
            const std::string r = Field(line, "rating");
            c.sick += r == "Sick";
            c.good += r == "Good";
            c.bad += r == "Bad";
            c.shit += r == "Shit";
        }
    }
    c.score = Number(last, "score");
    c.combo = Number(last, "combo");
    c.hp = Number(last, "hp");
    c.misses = misses;
    const auto results = run.Lines("results song=");
    if (results.empty()) {
        c.result = "failed";
        return c;
    }
    // What the results screen shows is what the log counted.
    const std::string &r = results.front();
    EXPECT_EQ(Number(r, "score"), c.score) << r;
    EXPECT_EQ(Number(r, "misses"), c.misses) << r;
    EXPECT_EQ(Number(r, "sick"), c.sick) << r;
    EXPECT_EQ(Number(r, "shit"), c.shit) << r;
    return c;
}

// mbtool replay-check's line: {"score":..,"combo":..,...,"result":".."}.
Counters CheckCounters(const std::string &json) {
    const auto field = [&json](const std::string &key) {
        const std::string k = "\"" + key + "\":";
        const auto at = json.find(k);
        EXPECT_NE(at, std::string::npos) << key << " in " << json;
        return at == std::string::npos ? std::string() : json.substr(at + k.size());
    };
    Counters c;
    c.score = std::atoll(field("score").c_str());
    c.combo = std::atoll(field("combo").c_str());
    c.sick = std::atoll(field("sick").c_str());
    c.good = std::atoll(field("good").c_str());
    c.bad = std::atoll(field("bad").c_str());
    c.shit = std::atoll(field("shit").c_str());
    c.misses = std::atoll(field("misses").c_str());
    c.hp = std::atoll(field("hp").c_str());
    const std::string result = field("result");
    c.result = result.substr(1, result.find('"', 1) - 1);
    return c;
}

// One small play: the player's notes of its chart (time, lane, hold length), what is done
// (ms after the note clock's zero on the engine clock: a pause shifts what follows), and the
// counters it must end with, worked out by hand from the rules of the game.
struct SmallPlay {
    const char *name;
    std::vector<std::array<int, 3>> notes;
    std::vector<std::pair<long long, std::string>> script;
    Counters want;
};

void PrintTo(const SmallPlay &play, std::ostream *out) {
    *out << play.name;
}

std::string PlayChart(const SmallPlay &play) {
    std::string notes;
    for (const auto &[t, lane, length] : play.notes) {
        notes += (notes.empty() ? "[" : ",[") + std::to_string(t) + "," + std::to_string(lane) +
                 "," + std::to_string(length) + "]";
    }
    return R"({"song":{"player2":"dad","player1":"bf","speed":2,"needsVoices":true,)"
           R"("sectionLengths":[],"song":"Tutorame","notes":[{"mustHitSection":true,)"
           R"("typeOfSection":0,"lengthInSteps":16,"sectionNotes":[)" +
           notes + R"(]}],"bpm":100,"sections":0},"bpm":0,"sections":0,"notes":null})";
}

std::vector<std::pair<long long, std::string>> Tap(long long at, int lane, long long held = 40) {
    return {{at, std::string(" key down ") + kLaneKeys[lane]},
            {at + held, std::string(" key up ") + kLaneKeys[lane]}};
}

std::vector<std::pair<long long, std::string>>
Join(std::initializer_list<std::vector<std::pair<long long, std::string>>> parts) {
    std::vector<std::pair<long long, std::string>> out;
    for (const auto &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

const std::vector<std::pair<long long, std::string>> kPause = {{3200, " key down Escape"},
                                                               {3250, " key up Escape"},
                                                               {5200, " key down Escape"},
                                                               {5250, " key up Escape"}};

// Ratings by distance: Sick up to 58 ms, Good to 91, Bad to 125, Shit to 135. A hit scores
// 10/5/1/0 and heals 5/2/1/-2 (Shit breaks the combo); a miss costs 5 and, on a note of the
// singer, 5 health. Health starts at 50. A hold of 640 ms at 100 bpm has pieces at +150,
// +300, +450 and +600, never rated.
const SmallPlay kSmallPlays[] = {
    {"Early",
     {{3000, 0, 0}, {4000, 1, 0}},
     Join({Tap(2900, 0), Tap(3960, 1)}),
     {11, 2, 1, 0, 1, 0, 0, 56, "finished"}},
    {"Late",
     {{3000, 2, 0}, {4000, 3, 0}},
     Join({Tap(3075, 2), Tap(4130, 3)}),
     {5, 0, 0, 1, 0, 1, 0, 50, "finished"}},
    {"Missed", {{3000, 0, 0}, {4000, 1, 0}}, Tap(4000, 1), {5, 1, 1, 0, 0, 0, 1, 50, "finished"}},
    // Let go after two pieces: the last two go by unheld.
    {"HoldLetGoEarly", {{3000, 0, 640}}, Tap(3000, 0, 320), {0, 0, 1, 0, 0, 0, 2, 45, "finished"}},
    // On a lane with nothing (no health lost) and too early for a lane's note (health lost).
    {"StrayPresses",
     {{3000, 0, 0}, {5000, 1, 0}},
     Join({Tap(3000, 0), Tap(3500, 2), Tap(4000, 1), Tap(5000, 1)}),
     {10, 1, 2, 0, 0, 0, 2, 55, "finished"}},
    // Two hits (health 60), then twelve notes go by: the twelfth miss empties the health and
    // the rest of the song judges nothing.
    {"Defeat",
     [] {
         std::vector<std::array<int, 3>> n = {{3000, 0, 0}, {3300, 1, 0}};
         for (int i = 0; i < 14; ++i) {
             n.push_back({4000 + i * 200, i % 4, 0});
         }
         return n;
     }(),
     Join({Tap(3000, 0), Tap(3300, 1)}),
     {-40, 0, 2, 0, 0, 0, 12, 0, "failed"}},
    // Held through a two-second pause: every piece is taken.
    {"HeldThroughAPause",
     {{3000, 1, 640}},
     Join({Tap(3000, 1, 2700), kPause}),
     {10, 1, 1, 0, 0, 0, 0, 55, "finished"}},
    // Let go while paused: the pieces after the pause go by unheld.
    {"LetGoWhilePaused",
     {{3000, 1, 640}},
     Join({Tap(3000, 1, 1000), kPause}),
     {-5, 0, 1, 0, 0, 0, 3, 40, "finished"}},
    // A finger on the lane's strip holds as a key does.
    {"FingerHold",
     {{3000, 0, 640}, {4500, 3, 0}},
     {{2990, " pointer down 0 160 360"},
      {3700, " pointer up 0 160 360"},
      {4520, " pointer down 1 1120 360"},
      {4560, " pointer up 1 1120 360"}},
     {20, 2, 2, 0, 0, 0, 0, 60, "finished"}},
};

class SmallPlayTest : public ReplayE2ETest, public ::testing::WithParamInterface<SmallPlay> {};

// The game and mbtool replay-check run one judging code: each small play ends with the
// counters worked out by hand, in the game and when its replay is re-judged (were the two
// judged by separate code, a change to one would leave the other right).
TEST_P(SmallPlayTest, TheGameAndReplayCheckCountAlike) {
    const SmallPlay &c = GetParam();
    const fs::path shadow = root / "assets";
    const std::string chart = PlayChart(c);
    ShadowAssets(assets, shadow, {{"songs/Tutorame/normal.json", chart}});
    // The song's zero on the engine clock does not depend on the chart's notes.
    const GameRun probe =
        RunSong(root, shadow, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    auto lines = c.script;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string script;
    for (const auto &[ms, what] : lines) {
        script += std::to_string(zero + ms) + what + "\n";
    }
    const GameRun play = RunSong(root, shadow, root / "play-data", {"--play", "Tutorame"}, script,
                                 kSongFrames, "play");
    ASSERT_EQ(play.exitCode, 0) << play.log;
    ASSERT_EQ(Zero(play), zero);
    EXPECT_EQ(GameCounters(play), c.want) << play.judgements;
    const auto files = Replays(root / "play-data", "Tutorame");
    ASSERT_EQ(files.size(), 1u) << play.log;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(Marrowbeat::MbTool::Run({"replay-check", files.front().string(),
                                       (shadow / "songs/Tutorame/normal.json").string()},
                                      out, err),
              0)
        << err.str();
    EXPECT_EQ(CheckCounters(out.str()), c.want) << out.str() << ReadText(files.front());
}

INSTANTIATE_TEST_SUITE_P(Plays, SmallPlayTest, ::testing::ValuesIn(kSmallPlays),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(ReplayE2ETest, AnEndlessOrHugeReplayIsRefusedWithoutReadingItAll) {
    // A device without end, and a sparse file far over what a replay may be.
    const fs::path huge = root / "huge.mbreplay";
    {
        std::ofstream out(huge, std::ios::binary);
        out.seekp((std::streamoff{300} << 20) - 1);
        out.put('\n');
    }
    for (const std::string &file : {std::string("/dev/zero"), huge.string()}) {
        const fs::path logFile = root / "endless.log";
        const int code = RunGameProcess({MB_GAME_EXE, "--headless", "--frames", "10", "--data-dir",
                                         (root / "endless-data").string(), "--assets",
                                         assets.string(), "--replay", file},
                                        logFile.string());
        EXPECT_EQ(code, 2) << file;
        const std::string log = ReadText(logFile);
        EXPECT_NE(log.find(file + ": larger than the 16 MiB this file may have"), std::string::npos)
            << log;
    }
}

} // namespace
