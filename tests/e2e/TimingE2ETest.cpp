// Presses judged at their own moments, end to end: a headless song with presses scripted
// at 1 ms steps around its notes, with and without an audio offset.
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace MbTest;

struct Expect {
    int offset;         // ms after the note (negative: early)
    const char *rating; // nullptr: the press misses
};

// Every offset the window and the ratings turn on, early and late (a safe zone of 10
// frames: Sick to 58.33 ms, Good to 91.67, Bad to 125, Shit to 135, outside from 136).
const std::vector<Expect> &Table() {
    static const std::vector<Expect> table = [] {
        std::vector<Expect> t;
        const std::pair<int, const char *> magnitudes[] = {
            {0, "Sick"},  {1, "Sick"},   {4, "Sick"},   {8, "Sick"},   {12, "Sick"},
            {16, "Sick"}, {58, "Sick"},  {59, "Good"},  {91, "Good"},  {92, "Bad"},
            {125, "Bad"}, {126, "Shit"}, {135, "Shit"}, {136, nullptr}};
        for (const auto &[m, r] : magnitudes) {
            t.push_back({m, r});
            if (m != 0) {
                t.push_back({-m, r});
            }
        }
        return t;
    }();
    return table;
}

class TimingE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-timing" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
        notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    }

    GameRun Play(const std::string &script, int frames, const std::string &tag,
                 int audioOffset = 0) {
        const fs::path data = root / (tag + "-data");
        fs::create_directories(data);
        if (audioOffset != 0) {
            std::ofstream(data / "settings.txt")
                << "marrowbeat-settings 1\nint\taudioOffset\t" << audioOffset << "\n";
        }
        return RunSong(root, assets, data, {"--play", "Tutorame"}, script, frames, tag);
    }

    // Presses every note of the user (holds held through their pieces): the notes picked
    // for the table at their offset plus `shift`, the others on time. A press that misses
    // early is followed by one on time, so health stays up. Returns the frames to run.
    int Script(long long zero, int shift, std::ostringstream &out,
               std::map<std::size_t, int> &picked) {
        std::size_t next = 0;
        long long end = 0;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const Note &n = notes[i];
            if (n.hold) {
                continue;
            }
            long long release = static_cast<long long>(n.time) + 30;
            for (std::size_t j = i + 1; j < notes.size() && notes[j].hold; ++j) {
                if (notes[j].lane == n.lane) {
                    release = static_cast<long long>(notes[j].time) + 10;
                }
            }
            const char *key = kLaneKeys[n.lane];
            const long long t = zero + static_cast<long long>(n.time);
            // A note with a hold is pressed on time; so is one in a whole-number time only.
            const bool eligible = release == static_cast<long long>(n.time) + 30 &&
                                  n.time == static_cast<float>(static_cast<long long>(n.time));
            if (eligible && next < Table().size()) {
                const int offset = Table()[next].offset;
                picked[i] = offset;
                ++next;
                const long long at = t + offset + shift;
                out << at << " key down " << key << "\n" << at + 15 << " key up " << key << "\n";
                if (offset < -135) {
                    // Missed early: take it on time after all.
                    out << t + shift << " key down " << key << "\n"
                        << t + shift + 15 << " key up " << key << "\n";
                }
                end = std::max(end, at + 400);
                continue;
            }
            out << t + shift << " key down " << key << "\n"
                << zero + release + shift << " key up " << key << "\n";
        }
        EXPECT_EQ(next, Table().size()) << "the chart has too few plain notes for the table";
        return static_cast<int>(end * 60 / 1000);
    }

    // The judgement of the press made at engine ms `press` (a hit or a miss line).
    static std::string Judged(const GameRun &run, long long press) {
        std::istringstream in(run.judgements);
        for (std::string line; std::getline(in, line);) {
            if ((line.rfind("hit ", 0) == 0 || line.rfind("miss ", 0) == 0) &&
                Field(line, "press") == std::to_string(press)) {
                return line;
            }
        }
        return "";
    }

    long long Probe() {
        const GameRun probe = Play("", 400, "probe");
        const long long zero = Zero(probe);
        EXPECT_GT(zero, 0) << probe.judgements;
        return zero;
    }

    fs::path root;
    fs::path assets;
    std::vector<Note> notes;
};

TEST_F(TimingE2ETest, PressesAreJudgedAtTheirOwnMillisecond) {
    const long long zero = Probe();
    std::ostringstream script;
    std::map<std::size_t, int> picked;
    const int frames = Script(zero, 0, script, picked);
    const GameRun run = Play(script.str(), frames, "table");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(Zero(run), zero);
    std::size_t k = 0;
    for (const auto &[index, offset] : picked) {
        const Note &n = notes[index];
        const Expect &want = Table()[k++];
        ASSERT_EQ(want.offset, offset);
        const long long press = zero + static_cast<long long>(n.time) + offset;
        const std::string line = Judged(run, press);
        ASSERT_FALSE(line.empty()) << "no judgement of the press at " << press << " (note "
                                   << n.time << " " << offset << " ms)\n"
                                   << run.judgements;
        // Judged at exactly the press's own millisecond of the note clock.
        EXPECT_EQ(Number(line, "at"), static_cast<long long>(n.time) + offset) << line;
        EXPECT_EQ(Number(line, "lane"), n.lane) << line;
        if (want.rating != nullptr) {
            EXPECT_EQ(line.rfind("hit ", 0), 0u) << line;
            EXPECT_EQ(Field(line, "rating"), want.rating) << offset << " ms: " << line;
            EXPECT_EQ(Number(line, "strum"), static_cast<long long>(n.time)) << line;
        } else {
            EXPECT_EQ(line.rfind("miss ", 0), 0u) << offset << " ms: " << line;
        }
    }
}

TEST_F(TimingE2ETest, AnAudioOffsetOfTwentyMovesEveryJudgementByTwenty) {
    const long long zero = Probe();
    // The same play twice: on time, and 20 ms late everywhere with an audio offset of +20.
    std::ostringstream plain;
    std::ostringstream late;
    std::map<std::size_t, int> picked;
    std::map<std::size_t, int> pickedLate;
    const int frames = Script(zero, 0, plain, picked);
    Script(zero, 20, late, pickedLate);
    const GameRun a = Play(plain.str(), frames + 2, "plain");
    const GameRun b = Play(late.str(), frames + 2, "late", 20);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_EQ(Zero(b), zero);
    int compared = 0;
    for (const auto &[index, offset] : picked) {
        const long long press = zero + static_cast<long long>(notes[index].time) + offset;
        const std::string x = Judged(a, press);
        const std::string y = Judged(b, press + 20);
        ASSERT_FALSE(x.empty()) << press;
        ASSERT_FALSE(y.empty()) << press + 20 << "\n" << b.judgements;
        // 20 ms later on the note clock, and judged exactly alike.
        EXPECT_EQ(Number(y, "at"), Number(x, "at") + 20) << x << "\n" << y;
        EXPECT_EQ(x.substr(0, 4), y.substr(0, 4)) << x << "\n" << y;
        EXPECT_EQ(Field(x, "rating"), Field(y, "rating")) << x << "\n" << y;
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(Table().size()));
    // Everything else of the play came out the same too.
    EXPECT_EQ(a.Lines("hit side=1").size(), b.Lines("hit side=1").size());
    EXPECT_EQ(a.Lines("miss").size(), b.Lines("miss").size());
}

TEST_F(TimingE2ETest, TheResultsScreenTakesThePlaysMedianIntoTheAudioOffset) {
    const long long zero = Probe();
    // Every note pressed 30 ms late (the table's notes too: no table here).
    std::ostringstream script;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note &n = notes[i];
        if (n.hold) {
            continue;
        }
        long long release = static_cast<long long>(n.time) + 60;
        for (std::size_t j = i + 1; j < notes.size() && notes[j].hold; ++j) {
            if (notes[j].lane == n.lane) {
                release = static_cast<long long>(notes[j].time) + 40;
            }
        }
        script << zero + static_cast<long long>(n.time) + 30 << " key down " << kLaneKeys[n.lane]
               << "\n"
               << zero + release << " key up " << kLaneKeys[n.lane] << "\n";
    }
    const GameRun first = Play(script.str(), 6000, "late-play");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const auto shown = first.Lines("results song=");
    ASSERT_EQ(shown.size(), 1u) << first.judgements;
    EXPECT_EQ(Field(shown[0], "median"), "30") << shown[0];
    // After the screen takes input (0.4 s), before Return goes on (0.5 s).
    const long long at = Number(shown[0], "clock") + 440;
    const std::string answer = std::to_string(at) + " key down o\n" + std::to_string(at + 50) +
                               " key up o\n" + ReturnAfterResults(first);
    const GameRun second = Play(script.str() + answer, FramesPastResults(first), "late-apply");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(second.log.find("results: audio offset set to 30"), std::string::npos) << second.log;
    const std::string settings = ReadText(root / "late-apply-data" / "settings.txt");
    EXPECT_NE(settings.find("int\taudioOffset\t30\n"), std::string::npos) << settings;
}

} // namespace
