// Practice end to end: a slowed run from a section judges in song time, never reaches game
// over and keeps nothing; the command line refuses what it cannot play.
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace MbTest;

class PracticeE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-practice" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }
    fs::path root;
    fs::path assets;
};

// Bonewalk is at 120 beats a minute without tempo changes: a section is 2000 ms.
constexpr double kSectionMs = 4 * 60000.0 / 120.0;

TEST_F(PracticeE2ETest, HalfSpeedFromSectionFourJudgesInSongTime) {
    const std::vector<std::string> options = {
        "--play",         "Bonewalk", "--practice",        "--rate", "0.5",
        "--from-section", "4",        "--loop-to-section", "4"};
    const GameRun probe = RunSong(root, assets, root / "probe-data", options, "", 700, "probe");
    ASSERT_EQ(probe.exitCode, 0) << probe.log;
    const auto practice = probe.Lines("practice rate=");
    ASSERT_EQ(practice.size(), 1u) << probe.judgements;
    // Section 4 starts three sections in; the music starts two beats before it.
    EXPECT_EQ(Number(practice[0], "at"), static_cast<long long>(3 * kSectionMs));
    EXPECT_EQ(Number(practice[0], "music"), static_cast<long long>(3 * kSectionMs - 1000));
    EXPECT_EQ(Field(practice[0], "rate"), "0.50x");
    const long long zero = Zero(probe);
    // The count-in beats at the practice rate: five beats of the slowed music (5 s at half of
    // 120) before the music starts, the engine clock moment of its clip position `music`.
    const auto countin = probe.Lines("countin ");
    ASSERT_EQ(countin.size(), 1u) << probe.judgements;
    const double musicStart = static_cast<double>(zero) +
                              (static_cast<double>(Number(practice[0], "music")) - 100.0) / 0.5;
    EXPECT_NEAR(musicStart - static_cast<double>(Number(countin[0], "clock")), 5000.0, 40.0);

    // The user's notes of section 4; nothing before it is played.
    std::vector<Note> notes;
    for (const Note &n : PlayerNotes((assets / "songs" / "Bonewalk" / "normal.json").string())) {
        if (!n.hold && n.time >= 3 * kSectionMs && n.time < 4 * kSectionMs) {
            notes.push_back(n);
        }
    }
    ASSERT_GE(notes.size(), 3u);
    // At half speed a note clock millisecond is two of the engine clock. The first note is
    // pressed 40 ms late in song time, the second 100 ms late (200 ms of real time: too late
    // for a window of real time, Bad in song time), the third 40 ms early.
    const long long errors[3] = {40, 100, -40};
    std::string script;
    for (int i = 0; i < 3; ++i) {
        const long long at = zero + 2 * (static_cast<long long>(notes[i].time) + errors[i]);
        script += std::to_string(at) + " key down " + kLaneKeys[notes[i].lane] + "\n";
        script += std::to_string(at + 40) + " key up " + kLaneKeys[notes[i].lane] + "\n";
    }
    const GameRun run = RunSong(root, assets, root / "play-data", options, script, 700, "play");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(Zero(run), zero);
    const auto hits = run.Lines("hit side=1");
    ASSERT_GE(hits.size(), 3u) << run.judgements;
    const char *ratings[3] = {"Sick", "Bad", "Sick"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Number(hits[i], "strum"), static_cast<long long>(notes[i].time)) << hits[i];
        EXPECT_EQ(Number(hits[i], "at") - Number(hits[i], "strum"), errors[i]) << hits[i];
        EXPECT_EQ(Field(hits[i], "rating"), ratings[i]) << hits[i];
    }
    // Nothing before the section was judged.
    for (const char *prefix : {"hit ", "miss "}) {
        for (const std::string &l : run.Lines(prefix)) {
            EXPECT_GE(Number(l, "strum"), static_cast<long long>(3 * kSectionMs)) << l;
        }
    }
}

TEST_F(PracticeE2ETest, NoGameOverAndNothingStored) {
    // Nobody presses anything while the loop goes round: every note is missed.
    const fs::path data = root / "data";
    const GameRun run =
        RunSong(root, assets, data,
                {"--play", "Bonewalk", "--practice", "--rate", "1.5", "--from-section", "2",
                 "--loop-to-section", "3", "--until-scene", "2"},
                "", 3600, "loop");
    // The game-over scene never loaded: the frames ran out (exit 3).
    EXPECT_EQ(run.exitCode, 3) << run.log;
    const auto misses = run.Lines("miss side=1");
    ASSERT_GT(misses.size(), 12u) << run.judgements;
    // Health went down to its minimum and stayed there.
    EXPECT_EQ(Number(misses.back(), "hp"), 0) << misses.back();
    EXPECT_GE(run.Lines("practice loop=").size(), 3u);
    EXPECT_FALSE(fs::exists(data / "songdata" / "Bonewalk"));
    EXPECT_FALSE(fs::exists(data / "replays"));

    // Played to the song's end from its last section: back to the menu, nothing stored.
    const fs::path endData = root / "end-data";
    const GameRun end = RunSong(root, assets, endData,
                                {"--play", "Bonewalk", "--practice", "--rate", "1.5",
                                 "--from-section", "34", "--until-scene", "0"},
                                "", 1800, "end");
    EXPECT_EQ(end.exitCode, 0) << end.log;
    EXPECT_EQ(end.Lines("end").size(), 1u) << end.judgements;
    EXPECT_TRUE(end.Lines("results song=").empty());
    EXPECT_FALSE(fs::exists(endData / "songdata" / "Bonewalk"));
    EXPECT_FALSE(fs::exists(endData / "replays"));
}

TEST_F(PracticeE2ETest, TheCommandLineRefusesWhatItCannotPlay) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--play", "Bonewalk", "--practice", "--rate", "0.45"}, "0.50 to 1.50"},
        {{"--play", "Bonewalk", "--practice", "--rate", "1.55"}, "0.50 to 1.50"},
        {{"--play", "Bonewalk", "--practice", "--rate", "0.77"}, "steps of 0.05"},
        {{"--play", "Bonewalk", "--practice", "--rate", "fast"}, "--rate needs"},
        {{"--play", "Bonewalk", "--rate", "0.75"}, "--rate needs --practice"},
        {{"--play", "Bonewalk", "--from-section", "2"}, "--from-section needs --practice"},
        {{"--practice", "--rate", "0.75"}, "--practice needs --play"},
        {{"--play", "Bonewalk", "--practice", "--from-section", "0"}, "section number of 1"},
        {{"--play", "Bonewalk", "--practice", "--from-section", "two"}, "section number of 1"},
        {{"--play", "Bonewalk", "--practice", "--from-section", "5", "--loop-to-section", "4"},
         "before it starts"},
        {{"--story", "1", "--practice"}, "--practice"},
        // Past the song's last section: refused once its chart is read.
        {{"--play", "Bonewalk", "--practice", "--from-section", "35"}, "the song has 34 sections"},
        {{"--play", "Bonewalk", "--practice", "--loop-to-section", "99"},
         "the song has 34 sections"},
    };
    int i = 0;
    for (const Case &c : cases) {
        const fs::path err = root / ("refused" + std::to_string(++i) + ".err");
        std::vector<std::string> args = {MB_GAME_EXE, "--headless",   "--frames",
                                         "600",       "--data-dir",   (root / "data").string(),
                                         "--assets",  assets.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const int code = RunGameProcess(args, err.string());
        const std::string text = ReadText(err);
        EXPECT_EQ(code, 2) << c.args.back() << "\n" << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.says << "\n" << text;
    }
    EXPECT_FALSE(fs::exists(root / "data" / "songdata" / "Bonewalk"));
}

TEST_F(PracticeE2ETest, FreeplayChoosesPracticeForTheSelectedSong) {
    // Title, main menu, freeplay (a fresh install lists the tutorial); P opens the practice
    // setup: section 2, loop to section 2, rate two steps down; Return starts it.
    const std::vector<std::pair<int, std::string>> keys = {
        {500, "Return"},      {3200, "DownArrow"}, {3500, "Return"},     {6000, "p"},
        {6200, "RightArrow"}, {6400, "DownArrow"}, {6600, "RightArrow"}, {6800, "DownArrow"},
        {7000, "LeftArrow"},  {7200, "LeftArrow"}, {7500, "Return"}};
    std::string script;
    for (const auto &[ms, key] : keys) {
        script += std::to_string(ms) + " key down " + key + "\n";
        script += std::to_string(ms + 50) + " key up " + key + "\n";
    }
    const fs::path data = root / "data";
    const GameRun run = RunSong(root, assets, data, {}, script, 1300, "freeplay");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("freeplay: practice setup of Tutorame (28 sections)"), std::string::npos)
        << run.log;
    // The arrows changed the practice, not the list's difficulty.
    EXPECT_NE(run.log.find("freeplay: loading Tutorame on Hard"), std::string::npos) << run.log;
    const auto practice = run.Lines("practice rate=");
    ASSERT_EQ(practice.size(), 1u) << run.judgements;
    EXPECT_EQ(Field(practice[0], "rate"), "0.90x");
    EXPECT_EQ(Number(practice[0], "from"), 2);
    EXPECT_GT(Number(practice[0], "loop-end"), Number(practice[0], "at"));
    // The song plays from section 2 on.
    const auto hits = run.Lines("hit ");
    ASSERT_FALSE(hits.empty()) << run.judgements;
    for (const std::string &l : hits) {
        EXPECT_GE(Number(l, "strum"), Number(practice[0], "at")) << l;
    }
    EXPECT_FALSE(fs::exists(data / "replays"));
}

} // namespace
