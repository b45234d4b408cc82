// The results screen end to end: a scripted play with known errors, its figures, the best
// score across two plays, and the screenshots a player would see.
#include "gameplay/Judgement.h"
#include "hud/ResultsScreen.h"
#include "hud/ScoreLine.h"

#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace MbTest;

// The headless clock: frame k is at floor(k * 50 / 3) ms (60 steps a second).
long long FrameMs(long long k) {
    return k * 50 / 3;
}

// The first frame at or after ms.
long long FrameAt(long long ms) {
    return (ms * 3 + 49) / 50;
}

enum class Aim { Sick, Good, Bad, Shit, Miss };

// Error bands (ms, late positive) that the rating bounds of a safe zone of 10 frames
// give; the test lands a press on a frame whose error falls in the band.
struct Band {
    double lo;
    double hi;
};
constexpr double kZone = 10.0 / 60.0 * 1000.0;

std::vector<Band> BandsFor(Aim aim) {
    switch (aim) {
    case Aim::Sick:
        return {{-10, 16}};
    case Aim::Good:
        return {{kZone * 0.35 + 2, kZone * 0.55 - 2}, {-kZone * 0.55 + 2, -kZone * 0.35 - 2}};
    case Aim::Bad:
        return {{-kZone * 0.75 + 2, -kZone * 0.55 - 2}, {kZone * 0.55 + 2, kZone * 0.75 - 2}};
    case Aim::Shit:
        return {{kZone * 0.75 + 1, 134}, {-134, -kZone * 0.75 - 1}};
    case Aim::Miss:
        return {};
    }
    return {};
}

struct Press {
    long long frame; // engine frame of the key going down
    long long error; // stopwatch at that frame minus the note's time
    int lane;
    long long releaseMs; // engine ms of the key going up
};

struct Plan {
    std::string script;
    int sick = 0, good = 0, bad = 0, shit = 0, misses = 0;
    std::vector<long long> errors;
};

// A play of every head note of the user: Sick, Good, Bad, Shit and a miss in turn (a note
// whose turn cannot be met falls back to Sick; misses only on taps with room after them).
// Hold notes are held to their end, so that their pieces are taken.
Plan MakePlan(const std::vector<Note> &notes, long long zero) {
    const long long zeroFrame = FrameAt(zero);
    Plan plan;
    struct Head {
        float time;
        int lane;
        float end; // the last hold piece, or the time itself
    };
    std::vector<Head> heads;
    for (const Note &n : notes) {
        if (!n.hold) {
            heads.push_back({n.time, n.lane, n.time});
        } else {
            for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
                if (it->lane == n.lane) {
                    it->end = std::max(it->end, n.time);
                    break;
                }
            }
        }
    }
    const Aim cycle[5] = {Aim::Sick, Aim::Good, Aim::Bad, Aim::Shit, Aim::Miss};
    std::vector<Press> presses;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const Head &h = heads[i];
        // The next head in the same lane.
        float next = 1e9f;
        for (std::size_t j = i + 1; j < heads.size(); ++j) {
            if (heads[j].lane == h.lane) {
                next = heads[j].time;
                break;
            }
        }
        Aim aim = cycle[i % 5];
        if (aim == Aim::Miss && (h.end > h.time || next - h.time < 500)) {
            aim = Aim::Sick;
        }
        if (aim == Aim::Miss) {
            plan.misses += 1;
            continue;
        }
        std::optional<Press> chosen;
        for (int attempt = 0; attempt < 2 && !chosen; ++attempt) {
            for (const Band &b : BandsFor(attempt == 0 ? aim : Aim::Sick)) {
                const long long t = static_cast<long long>(h.time);
                // Frames from the band's start; the stopwatch reads (k - zeroFrame) * 50 / 3.
                for (long long k = zeroFrame + FrameAt(t + static_cast<long long>(b.lo)) - 2;
                     k < zeroFrame + FrameAt(t + static_cast<long long>(b.hi)) + 2; ++k) {
                    const long long err = FrameMs(k - zeroFrame) - t;
                    if (err >= b.lo && err <= b.hi) {
                        chosen = Press{k, err, h.lane, 0};
                        break;
                    }
                }
                if (chosen) {
                    break;
                }
            }
        }
        if (!chosen) {
            ADD_FAILURE() << "no frame for the note at " << h.time;
            continue;
        }
        // Held past the last piece, released before the lane's next press.
        const long long down = FrameMs(chosen->frame);
        long long up = std::max(down + 30, zero + static_cast<long long>(h.end) + 40);
        up = std::min(up, zero + static_cast<long long>(next) - 140);
        chosen->releaseMs = std::max(up, down + 1);
        presses.push_back(*chosen);
        const double e = static_cast<double>(chosen->error);
        const double off = std::fabs(e);
        if (off > kZone * 0.75) {
            plan.shit += 1;
        } else if (off > kZone * 0.55) {
            plan.bad += 1;
        } else if (off > kZone * 0.35) {
            plan.good += 1;
        } else {
            plan.sick += 1;
        }
        plan.errors.push_back(chosen->error);
    }
    std::vector<std::pair<long long, std::string>> lines;
    for (const Press &p : presses) {
        lines.push_back({FrameMs(p.frame), std::string(" key down ") + kLaneKeys[p.lane]});
        lines.push_back({p.releaseMs, std::string(" key up ") + kLaneKeys[p.lane]});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[ms, text] : lines) {
        plan.script += std::to_string(ms) + text + "\n";
    }
    return plan;
}

std::string Median(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double m =
        n % 2 == 1 ? static_cast<double>(v[n / 2])
                   : (static_cast<double>(v[n / 2 - 1]) + static_cast<double>(v[n / 2])) / 2.0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", m);
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) {
        s.resize(s.size() - 2);
    }
    return s;
}

bool IsPng(const fs::path &p) {
    const std::string bytes = ReadText(p);
    return bytes.size() > 1000 && bytes.compare(1, 3, "PNG") == 0;
}

class ResultsE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-results" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }
    fs::path root;
    fs::path assets;
};

constexpr int kSongFrames = 6000;

TEST_F(ResultsE2ETest, AScriptedPlayShowsItsCountsAccuracyMedianAndBest) {
    const fs::path data = root / "data";
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const Plan plan =
        MakePlan(PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string()), zero);
    ASSERT_GT(plan.good, 0);
    ASSERT_GT(plan.bad, 0);
    ASSERT_GT(plan.shit, 0);
    ASSERT_GT(plan.misses, 0);

    const GameRun first =
        RunSong(root, assets, data, {"--play", "Tutorame"}, plan.script, kSongFrames, "first");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(Zero(first), zero);
    const auto shown = first.Lines("results song=");
    ASSERT_EQ(shown.size(), 1u) << first.log << first.judgements;
    const std::string &r = shown.front();
    EXPECT_EQ(Field(r, "song"), "Tutorame") << r;
    EXPECT_EQ(Field(r, "difficulty"), "Normal") << r;
    EXPECT_EQ(Number(r, "sick"), plan.sick) << r;
    EXPECT_EQ(Number(r, "good"), plan.good) << r;
    EXPECT_EQ(Number(r, "bad"), plan.bad) << r;
    EXPECT_EQ(Number(r, "shit"), plan.shit) << r;
    EXPECT_EQ(Number(r, "misses"), plan.misses) << r;
    const int judged = plan.sick + plan.good + plan.bad + plan.shit + plan.misses;
    EXPECT_EQ(Field(r, "accuracy"), Marrowbeat::ScoreLine::FormatAccuracy(
                                        Marrowbeat::ScoreLine::Accuracy(plan.sick, judged)))
        << r;
    EXPECT_EQ(Field(r, "median"), Median(plan.errors)) << r;
    EXPECT_EQ(Field(r, "best"), "new") << r;
    const long long score = Number(r, "score");
    EXPECT_EQ(score, 10 * plan.sick + 5 * plan.good + plan.bad - 5 * plan.misses) << r;

    // The same play again does not beat the best; Return leaves for the freeplay panel, and
    // a screenshot shows the screen.
    const fs::path shot = root / "results-imperfect.png";
    const double shotAt = static_cast<double>(Number(r, "clock") + 200) / 1000.0;
    const GameRun second = RunSong(
        root, assets, data,
        {"--play", "Tutorame", "--screenshot-at", std::to_string(shotAt) + ":" + shot.string()},
        plan.script + ReturnAfterResults(first), FramesPastResults(first), "second");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    const auto again = second.Lines("results song=");
    ASSERT_EQ(again.size(), 1u) << second.judgements;
    EXPECT_EQ(Number(again.front(), "score"), score);
    EXPECT_EQ(Field(again.front(), "best"), "kept") << again.front();
    EXPECT_NE(second.log.find("menu opened on freeplay"), std::string::npos) << second.log;
    EXPECT_NE(second.log.find("freeplay: Tutorame selected"), std::string::npos) << second.log;
    EXPECT_TRUE(IsPng(shot));
    const std::string settings = ReadText(data / "settings.txt");
    EXPECT_NE(settings.find("bestScore.Normal.Tutorame\t" + std::to_string(score)),
              std::string::npos)
        << settings;
}

TEST_F(ResultsE2ETest, ABotPlayShowsEverythingSickAndKeepsNoBest) {
    const GameRun first = RunSong(root, assets, root / "data", {"--play", "Tutorame", "--bot"}, "",
                                  kSongFrames, "bot");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const auto shown = first.Lines("results song=");
    ASSERT_EQ(shown.size(), 1u) << first.judgements;
    const std::string &r = shown.front();
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    const auto heads =
        std::count_if(notes.begin(), notes.end(), [](const Note &n) { return !n.hold; });
    EXPECT_EQ(Number(r, "sick"), heads) << r;
    EXPECT_EQ(Number(r, "misses"), 0) << r;
    EXPECT_EQ(Field(r, "accuracy"), "100") << r;
    EXPECT_EQ(Number(r, "combo"), heads) << r;
    EXPECT_EQ(Field(r, "best"), "bot") << r;
    // The bot takes a note on the first frame past its time: never early, under a frame late.
    const double median = std::atof(Field(r, "median").c_str());
    EXPECT_GT(median, 0.0) << r;
    EXPECT_LT(median, 17.0) << r;
    EXPECT_EQ(ReadText(root / "data" / "settings.txt").find("bestScore."), std::string::npos);

    const fs::path shot = root / "results-bot.png";
    const double shotAt = static_cast<double>(Number(r, "clock") + 200) / 1000.0;
    const GameRun again = RunSong(root, assets, root / "data2",
                                  {"--play", "Tutorame", "--bot", "--screenshot-at",
                                   std::to_string(shotAt) + ":" + shot.string()},
                                  "", static_cast<int>(shotAt * 60) + 30, "bot-shot");
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_TRUE(IsPng(shot)) << again.log;

    // A tap anywhere goes on as Return does; one too early (as the song ends) does not.
    const long long at = Number(r, "clock");
    const std::string taps = std::to_string(at + 100) + " pointer down 0 640 360\n" +
                             std::to_string(at + 150) + " pointer up 0 640 360\n" +
                             std::to_string(at + 600) + " pointer down 0 900 500\n" +
                             std::to_string(at + 650) + " pointer up 0 900 500\n";
    const GameRun tapped = RunSong(root, assets, root / "data3", {"--play", "Tutorame", "--bot"},
                                   taps, FramesPastResults(first), "tap");
    ASSERT_EQ(tapped.exitCode, 0) << tapped.log;
    const auto closed = tapped.Lines("results closed");
    ASSERT_EQ(closed.size(), 1u) << tapped.judgements;
    EXPECT_NE(tapped.log.find("menu opened on freeplay"), std::string::npos) << tapped.log;
}

TEST_F(ResultsE2ETest, WhatCouldNotBeStoredIsSaidOnTheResults) {
    // The statistics file's place is taken by a folder: the save fails as on a full disk.
    const fs::path data = root / "blocked-data";
    fs::create_directories(data / "songdata" / "Tutorame" / "stats.dat");
    const GameRun run =
        RunSong(root, assets, data, {"--play", "Tutorame", "--bot"}, "", kSongFrames, "blocked");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.Lines("results song=").size(), 1u) << run.judgements;
    EXPECT_NE(run.log.find("Statistics not saved"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("results: Not stored: the statistics (is the disk full? see the log)"),
              std::string::npos)
        << run.log;
}

TEST_F(ResultsE2ETest, ADefeatShowsNoResults) {
    const GameRun run =
        RunSong(root, assets, root / "data", {"--play", "Tutorame", "--until-scene", "2"}, "",
                kSongFrames, "defeat");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Lines("results song=").empty()) << run.judgements;
}

} // namespace
