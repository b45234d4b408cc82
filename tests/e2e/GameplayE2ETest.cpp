// A song end to end: the real game, headless, a fresh data folder, scripted keys and the
// judgement log.
#include "formats/PlayerStat.h"

#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace MbTest;

class GameplayE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-gameplay" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }

    // Each run gets its own data folder.
    GameRun Play(const std::vector<std::string> &options, const std::string &script, int frames,
                 const std::string &tag) {
        lastData = root / (tag + "-data");
        return RunSong(root, assets, lastData, options, script, frames, tag);
    }

    fs::path root;
    fs::path assets;
    fs::path lastData;
};

constexpr int kSongFrames = 6000; // the built-in songs last at most 100 s

TEST_F(GameplayE2ETest, BotPlaysTheSongToItsEndAndReturnsToTheMenu) {
    // The results screen waits for the player: without an answer the menu never comes.
    const GameRun waiting =
        Play({"--play", "Tutorame", "--bot", "--until-scene", "0"}, "", kSongFrames, "waiting");
    EXPECT_EQ(waiting.log.find("Scene 0 loaded"), std::string::npos) << waiting.log;
    const std::string answer = ReturnAfterResults(waiting);
    ASSERT_FALSE(answer.empty()) << waiting.judgements;
    const GameRun run =
        Play({"--play", "Tutorame", "--bot"}, answer, FramesPastResults(waiting), "bot");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("Loading scene 0"), std::string::npos) << run.log;
    // Back on the freeplay panel (not the title), with the song selected.
    EXPECT_NE(run.log.find("menu opened on freeplay"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("freeplay: Tutorame selected"), std::string::npos) << run.log;
    const fs::path stats = lastData / "songdata" / "Tutorame" / "stats.dat";
    ASSERT_TRUE(fs::exists(stats)) << run.log;
    const std::string bytes = ReadText(stats);
    const Marrowbeat::PlayerStat s = Marrowbeat::PlayerStat::FromNrbf(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    const auto heads =
        std::count_if(notes.begin(), notes.end(), [](const Note &n) { return !n.hold; });
    ASSERT_GT(heads, 0);
    EXPECT_EQ(s.missedHits, 0);
    EXPECT_EQ(s.hitNotes, heads);
    EXPECT_EQ(s.totalNoteHits, heads);
    EXPECT_EQ(run.Lines("miss").size(), 0u);
    // No temporary file is left beside the statistics.
    int files = 0;
    for (const auto &e : fs::directory_iterator(stats.parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(GameplayE2ETest, NoInputEndsInTheGameOverScene) {
    const GameRun run = Play({"--play", "Tutorame", "--until-scene", "2"}, "", kSongFrames, "idle");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("Scene 2 loaded"), std::string::npos) << run.log;
    EXPECT_GT(run.Lines("miss side=1").size(), 0u);
    // Defeat is not an end of the song: no statistics are written.
    EXPECT_FALSE(fs::exists(lastData / "songdata" / "Tutorame" / "stats.dat"));
}

TEST_F(GameplayE2ETest, PressesOnTimeAreSickLatePressesBadAndStrayPressesCost) {
    // A first run without input gives the stopwatch's zero on the engine clock; the game
    // is deterministic headless, so the second run starts on the same frame.
    const GameRun probe = Play({"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;

    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    // Two taps in a row, then room for a stray press before the next note of the user.
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i + 2 < notes.size(); ++i) {
        if (!notes[i].hold && !notes[i + 1].hold && notes[i + 1].time - notes[i].time >= 300 &&
            notes[i + 2].time - notes[i + 1].time >= 700) {
            first = i;
            break;
        }
    }
    ASSERT_TRUE(first.has_value()) << "the chart has no two separate taps";
    const Note a = notes[*first];
    const Note b = notes[*first + 1];
    const int strayLane = (b.lane + 1) % 4;
    const long long pressA = zero + static_cast<long long>(a.time);
    const long long pressB = zero + static_cast<long long>(b.time) + 100;
    const long long stray = zero + static_cast<long long>(b.time) + 300;
    std::ostringstream script;
    script << pressA << " key down " << kLaneKeys[a.lane] << "\n"
           << pressA + 20 << " key up " << kLaneKeys[a.lane] << "\n"
           << pressB << " key down " << kLaneKeys[b.lane] << "\n"
           << pressB + 20 << " key up " << kLaneKeys[b.lane] << "\n"
           << stray << " key down " << kLaneKeys[strayLane] << "\n"
           << stray + 20 << " key up " << kLaneKeys[strayLane] << "\n";
    const int frames = static_cast<int>((stray + 500) * 60 / 1000);
    const GameRun run = Play({"--play", "Tutorame"}, script.str(), frames, "presses");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(Zero(run), zero);

    auto hitOf = [&](const Note &n) -> std::string {
        for (const std::string &line : run.Lines("hit side=1")) {
            if (Number(line, "lane") == n.lane && Number(line, "hold") == 0 &&
                std::abs(Number(line, "strum") - static_cast<long long>(n.time)) < 1) {
                return line;
            }
        }
        return "";
    };
    const std::string hitA = hitOf(a);
    const std::string hitB = hitOf(b);
    ASSERT_FALSE(hitA.empty()) << run.judgements;
    ASSERT_FALSE(hitB.empty()) << run.judgements;
    EXPECT_EQ(Field(hitA, "rating"), "Sick") << hitA;
    EXPECT_EQ(Field(hitB, "rating"), "Bad") << hitB;
    const long long scoreAfterB = Number(hitB, "score");
    EXPECT_GT(Number(hitB, "combo"), 0);

    // The stray press is judged on the lane's current note (a real note further down the
    // lane, or a placeholder when the lane is empty): a miss on the frame of the press.
    std::string strayLine;
    const long long strayAt = stray - zero;
    for (const std::string &line : run.Lines("miss")) {
        const long long at = Number(line, "at");
        if (at >= strayAt && at < strayAt + 17) {
            strayLine = line;
        }
    }
    ASSERT_FALSE(strayLine.empty()) << run.judgements;
    EXPECT_EQ(Number(strayLine, "score"), scoreAfterB - 5) << strayLine;
    EXPECT_EQ(Number(strayLine, "combo"), 0) << strayLine;
}

TEST_F(GameplayE2ETest, PauseStopsNotesAndMusicAndResumeContinuesFromTheSamePlace) {
    const GameRun probe = Play({"--play", "Tutorame", "--bot"}, "", 600, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0);
    const long long pauseAt = zero + 6000;
    const long long resumeAt = pauseAt + 2000;
    // The pause key (Return) and Escape both pause and resume.
    for (const std::string key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        std::ostringstream script;
        script << pauseAt << " key down " << key << "\n"
               << pauseAt + 20 << " key up " << key << "\n"
               << resumeAt << " key down " << key << "\n"
               << resumeAt + 20 << " key up " << key << "\n";
        const GameRun run = Play({"--play", "Tutorame", "--bot"}, script.str(),
                                 static_cast<int>((resumeAt + 4000) * 60 / 1000), "pause-" + key);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        const auto pauses = run.Lines("pause ");
        const auto resumes = run.Lines("resume ");
        ASSERT_EQ(pauses.size(), 1u) << run.judgements;
        ASSERT_EQ(resumes.size(), 1u) << run.judgements;
        // The stopwatch stood still for the two seconds of the pause...
        EXPECT_EQ(Number(pauses[0], "stopwatch"), Number(resumes[0], "stopwatch"));
        EXPECT_NEAR(std::atof(Field(pauses[0], "inst").c_str()),
                    std::atof(Field(resumes[0], "inst").c_str()), 0.02);
        // ...and nothing was judged meanwhile; afterwards the bot still hits every note on
        // time.
        const long long stoppedAt = Number(pauses[0], "stopwatch");
        bool after = false;
        for (const std::string &line : run.Lines("hit ")) {
            const long long at = Number(line, "at");
            EXPECT_LE(at - Number(line, "strum"), 20) << line;
            after = after || at > stoppedAt;
        }
        EXPECT_TRUE(after) << "no note was hit after resuming";
        EXPECT_TRUE(run.Lines("miss").empty()) << run.judgements;
    }
}

TEST_F(GameplayE2ETest, PressesWhilePausedCostNothing) {
    // The pause list moves with the arrow keys, which are also the lane keys: while the
    // song stands still no press is judged, so no amount of scrolling can lose the song.
    const GameRun probe = Play({"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    ASSERT_FALSE(notes.empty());
    // Paused before the user's first note is lost, so health is still full.
    const long long pauseAt = zero + std::max(0LL, static_cast<long long>(notes[0].time) - 200);
    std::ostringstream script;
    script << pauseAt << " key down Return\n" << pauseAt + 20 << " key up Return\n";
    long long t = pauseAt + 200;
    // Forty presses on the lanes: at 5 health a miss, ten would end the song.
    for (int i = 0; i < 40; ++i, t += 50) {
        const char *key = kLaneKeys[i % 4];
        script << t << " key down " << key << "\n" << t + 20 << " key up " << key << "\n";
    }
    // As many Downs as Ups: the list is back on Continue, which the pause key picks.
    const long long resumeAt = t + 200;
    script << resumeAt << " key down Return\n" << resumeAt + 20 << " key up Return\n";
    const GameRun run = Play({"--play", "Tutorame"}, script.str(),
                             static_cast<int>((resumeAt + 300) * 60 / 1000), "paused-presses");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log.find("Scene 2 loaded"), std::string::npos) << run.log;
    const auto pauses = run.Lines("pause ");
    const auto resumes = run.Lines("resume ");
    ASSERT_EQ(pauses.size(), 1u) << run.judgements;
    ASSERT_EQ(resumes.size(), 1u) << run.judgements;
    EXPECT_EQ(Number(pauses[0], "hp"), Number(resumes[0], "hp")) << run.judgements;
    EXPECT_EQ(Number(pauses[0], "score"), Number(resumes[0], "score")) << run.judgements;
    EXPECT_EQ(Number(pauses[0], "combo"), Number(resumes[0], "combo")) << run.judgements;
    // Nothing at all was judged between the two lines.
    std::istringstream in(run.judgements);
    bool inPause = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pause ", 0) == 0) {
            inPause = true;
        } else if (line.rfind("resume ", 0) == 0) {
            inPause = false;
        } else if (inPause) {
            ADD_FAILURE() << "judged while paused: " << line;
        }
    }
}

TEST_F(GameplayE2ETest, AFinishedStorySongLoadsTheNextSongOfTheWeek) {
    // The first song's results screen shows, and Return goes on to the next song.
    const GameRun waiting = Play({"--story", "0", "--bot"}, "", kSongFrames, "waiting");
    ASSERT_EQ(waiting.Lines("start").size(), 1u) << waiting.judgements;
    const std::string answer = ReturnAfterResults(waiting);
    ASSERT_FALSE(answer.empty()) << waiting.judgements;
    const GameRun run = Play({"--story", "0", "--bot"}, answer, kSongFrames, "story");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("this currentWeekSong 1"), std::string::npos) << run.log;
    // The second song of the week started.
    EXPECT_EQ(run.Lines("start").size(), 2u) << run.judgements;
    const std::string settings = ReadText(lastData / "settings.txt");
    EXPECT_NE(settings.find("liveMod0\t1"), std::string::npos) << settings;
    const std::string bytes = ReadText(lastData / "songdata" / "Tutorame" / "stats.dat");
    ASSERT_FALSE(bytes.empty());
    const auto s = Marrowbeat::PlayerStat::FromNrbf(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    EXPECT_NE(settings.find("slectedWeek0\t" + std::to_string(s.currentScore)), std::string::npos)
        << settings;
}

} // namespace
