// The options end to end: rebinding keys in the Keys panel (a swap and a cancel), then a
// song played with the new keys after a restart.
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace MbTest;

// Drives the game through scripted key presses and checks what it logs, what it writes to
// settings.txt and what a later run does with that file. Each test builds a script from timed
// presses, hands it to RunSong with a data folder, and reads the log or judgement lines of the
// returned GameRun. Runs that pass the same `data` folder share its settings, and this is how a
// restart is played out, so the run that changes an option has to come first. Times in scripts are
// milliseconds, while run lengths are frames, 60 to the second.
constexpr int kSongFramesForResults = 4500;

// Gives each test its own folder, named after the test, so settings stored by one test cannot
// reach another.
class OptionsE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-options" / info->name();
        // The folder is emptied first because settings.txt left by an earlier run of the same test
        // would change the starting values. The tests rely on defaults, such as a volume of 1.0
        // before the first step down.
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }
    fs::path root;
    fs::path assets;
};

// Presses of 50 ms.
std::string Presses(const std::vector<std::pair<int, std::string>> &presses) {
    // Each pair becomes two script lines: {500, "Return"} gives "500 key down Return" and "550 key
    // up Return". Two presses of the same key must start more than 50 ms apart, or the second
    // begins before the first is released.
    std::string out;
    for (const auto &[ms, key] : presses) {
        out += std::to_string(ms) + " key down " + key + "\n";
        out += std::to_string(ms + 50) + " key up " + key + "\n";
    }
    return out;
}

// From the title to the options row `row` (counted from 0), opened with Return at 7.1 s.
std::vector<std::pair<int, std::string>> Row(int row) {
    // Return leaves the title, two steps down reach Options in the main menu, and the second
    // Return opens it. The gaps leave time for each screen to come up before the next key.
    std::vector<std::pair<int, std::string>> p = {
        {500, "Return"}, {3200, "DownArrow"}, {3400, "DownArrow"}, {3600, "Return"}};
    // The steps start at 6000 and are 150 ms apart, so Row(6) takes its last one at 6750, ahead of
    // the Return at 7100. From a row of 8 on, the steps would run past that Return. Callers add
    // their own presses after 7100.
    for (int i = 0; i < row; ++i) {
        p.push_back({6000 + 150 * i, "DownArrow"});
    }
    p.push_back({7100, "Return"});
    return p;
}

// Counts matches anywhere in the text, not whole lines, so `what` must be specific enough not to
// turn up inside another message. The search resumes one character after each match.
int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(OptionsE2ETest, KeysAreReboundWithASwapAndACancelAndPlayTheNextSong) {
    auto presses = Row(3);
    const std::vector<std::pair<int, std::string>> rebind = {
        // Left's secondary key becomes J.
        {7500, "RightArrow"},
        {7700, "Return"},
        {7900, "j"},
        // Down's primary key becomes the Up arrow: Up takes the Down arrow.
        {8100, "LeftArrow"},
        {8300, "DownArrow"},
        {8500, "Return"},
        {8700, "UpArrow"},
        // A change of Up's primary key is cancelled with Escape; the panel stays.
        {8900, "DownArrow"},
        {9100, "Return"},
        {9300, "Escape"},
    };
    presses.insert(presses.end(), rebind.begin(), rebind.end());
    const fs::path data = root / "data";
    const GameRun menu = RunSong(root, assets, data, {}, Presses(presses), 720, "menu");
    ASSERT_EQ(menu.exitCode, 0) << menu.log;
    EXPECT_NE(menu.log.find("keys: Left (secondary) is now J"), std::string::npos) << menu.log;
    EXPECT_NE(menu.log.find("keys: Down (primary) is now Up arrow; Up (primary) took Down arrow"),
              std::string::npos)
        << menu.log;
    EXPECT_NE(menu.log.find("keys: rebinding of Up (primary) cancelled"), std::string::npos)
        << menu.log;
    // Escape cancelled the change only: the options stayed up.
    EXPECT_EQ(Count(menu.log, "menu panel: main menu"), 1) << menu.log;
    const std::string settings = ReadText(data / "settings.txt");
    EXPECT_NE(settings.find("int\tsecLeft\t106\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tdown\t273\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tup\t274\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tleft\t276\n"), std::string::npos) << settings;

    // A new run (the keys come back from the store) plays the song with the new keys.
    const GameRun probe =
        RunSong(root, assets, root / "probe-data", {"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0);
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    const char *const newKeys[4] = {"j", "UpArrow", "DownArrow", "RightArrow"};
    const HeadNoteTaps taps = TapHeadNotes(notes, zero, "key", newKeys, 20000);
    ASSERT_GT(taps.played[0] * taps.played[1] * taps.played[2], 0) << "a lane is never played";
    const GameRun song = RunSong(root, assets, data, {"--play", "Tutorame"}, taps.script,
                                 static_cast<int>((taps.last + 400) * 60 / 1000), "song");
    ASSERT_EQ(song.exitCode, 0) << song.log;
    const std::array<int, 4> hits = SickHeadHits(song);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(hits[lane], taps.played[lane]) << "lane " << lane << "\n" << song.judgements;
    }
    EXPECT_TRUE(song.Lines("miss side=1 lane=0 hold=0 placeholder=1").empty()) << song.judgements;
}

TEST_F(OptionsE2ETest, VolumesAreStoredAndComeBackAfterARestart) {
    // Options, then Volume (the fifth row): master -10 %, music -5 %.
    auto presses = Row(4);
    // Each step is 5 %: two on master take 1.0 to 0.9, and one on music takes 1.0 to 0.95. Sound
    // effects are left untouched for the check after the restart.
    const std::vector<std::pair<int, std::string>> change = {{7200, "LeftArrow"},
                                                             {7400, "LeftArrow"},
                                                             {7600, "DownArrow"},
                                                             {7800, "LeftArrow"},
                                                             {8000, "Return"}};
    presses.insert(presses.end(), change.begin(), change.end());
    const fs::path data = root / "data";
    const GameRun menu = RunSong(root, assets, data, {}, Presses(presses), 560, "menu");
    ASSERT_EQ(menu.exitCode, 0) << menu.log;
    EXPECT_NE(menu.log.find("volume: master 0.900000, music 0.950000, sound effects 1.000000"),
              std::string::npos)
        << menu.log;
    const std::string settings = ReadText(data / "settings.txt");
    EXPECT_NE(settings.find("float\tvolume\t0.9\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("float\tmusicVolume\t0.95\n"), std::string::npos) << settings;
    // Half a second without input is enough, since the stored values are logged at the start.
    const GameRun again = RunSong(root, assets, data, {}, "", 30, "again");
    EXPECT_NE(again.log.find("volume 0.900000"), std::string::npos) << again.log;
    EXPECT_EQ(again.log.find("setting \"musicVolume\" is not stored"), std::string::npos)
        << again.log;
    // Only values that were changed are written, so the untouched sound effects volume is still
    // reported as not stored.
    EXPECT_NE(again.log.find("setting \"sfxVolume\" is not stored"), std::string::npos)
        << again.log;
}

TEST_F(OptionsE2ETest, ScrollSpeedAndDownscrollAreStoredAndKeepEveryNoteOnTime) {
    // Options, then Scroll (the sixth row): the chart's speed, then 1.0 … 2.0; downscroll on.
    auto presses = Row(5);
    // The first press goes from the chart's own speed to 1.0, and the other ten add 0.1 each up to
    // 2.0. The last one falls at 8400, before the move down at 8600.
    for (int i = 0; i < 11; ++i) {
        presses.push_back({7400 + 100 * i, "RightArrow"});
    }
    presses.push_back({8600, "DownArrow"});
    presses.push_back({8800, "Space"});
    presses.push_back({9000, "Return"});
    const fs::path data = root / "data";
    const GameRun menu = RunSong(root, assets, data, {}, Presses(presses), 600, "menu");
    ASSERT_EQ(menu.exitCode, 0) << menu.log;
    EXPECT_NE(menu.log.find("scroll speed: 2.0"), std::string::npos) << menu.log;
    EXPECT_NE(menu.log.find("downscroll on"), std::string::npos) << menu.log;
    const std::string settings = ReadText(data / "settings.txt");
    // The speed is stored as a whole number of tenths, so 2.0 is written as 20.
    EXPECT_NE(settings.find("int\tscrollSpeed\t20\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tdownscroll\t1\n"), std::string::npos) << settings;

    // The bot plays the song downscroll at speed 2: every note is taken as on time as ever.
    const fs::path shot = root / "downscroll.png";
    // No script is needed with the bot playing. The 4500 frames are 75 s, long enough for the song
    // to end and its results line to be logged.
    const GameRun song =
        RunSong(root, assets, data,
                {"--play", "Tutorame", "--bot", "--screenshot-at", "11:" + shot.string()}, "",
                kSongFramesForResults, "song");
    ASSERT_EQ(song.exitCode, 0) << song.log;
    EXPECT_TRUE(song.Lines("miss").empty()) << song.judgements;
    ASSERT_FALSE(song.Lines("hit side=1").empty());
    for (const std::string &line : song.Lines("hit ")) {
        // A frame at 60 a second lasts about 16.7 ms, so a lateness of 1 to 17 ms means the note
        // was taken on the first frame after its time. The lines of both sides are checked.
        const long long late = Number(line, "at") - Number(line, "strum");
        EXPECT_GT(late, 0) << line;
        EXPECT_LE(late, 17) << line;
    }
    EXPECT_EQ(song.Lines("results song=").size(), 1u) << song.judgements;
    // This shows only that a picture of some size was written, not that the notes scroll down in
    // it.
    EXPECT_GT(ReadText(shot).size(), 1000u);
}

TEST_F(OptionsE2ETest, AltEnterAndF11SwitchFullscreenAnywhereAndAltEnterIsNoReturn) {
    // On the title: Alt+Enter switches fullscreen on and does not leave the title; F11
    // switches it off; a plain Return then leaves the title.
    const std::string script = "300 key down LeftAlt\n"
                               "350 key down Return\n"
                               "400 key up Return\n"
                               "450 key up LeftAlt\n"
                               "3000 key down F11\n"
                               "3050 key up F11\n"
                               "3500 key down RightAlt\n"
                               "3550 key down Return\n"
                               "3600 key up Return\n"
                               "3650 key up RightAlt\n";
    const fs::path data = root / "data";
    const GameRun first = RunSong(root, assets, data, {}, script, 280, "first");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_EQ(Count(first.log, "fullscreen on"), 2) << first.log;
    EXPECT_EQ(Count(first.log, "fullscreen off"), 1) << first.log;
    EXPECT_EQ(Count(first.log, "menu panel: main menu"), 0) << first.log;
    EXPECT_NE(ReadText(data / "settings.txt").find("int\tfullscreen\t1\n"), std::string::npos);
    // Kept: the next start opens fullscreen, and Return alone still confirms.
    const GameRun second =
        RunSong(root, assets, data, {}, "500 key down Return\n550 key up Return\n", 200, "second");
    EXPECT_EQ(Count(second.log, "fullscreen on"), 1) << second.log;
    EXPECT_EQ(Count(second.log, "menu panel: main menu"), 1) << second.log;
}

TEST_F(OptionsE2ETest, DisplayChoicesAreStoredAndComeBack) {
    // Options, then Display (the seventh row): VSync off, the cap to 60, the FPS counter on.
    auto presses = Row(6);
    // The first step down passes over the fullscreen row, which is why the log line must still say
    // "fullscreen off".
    const std::vector<std::pair<int, std::string>> change = {
        {7400, "DownArrow"},  {7600, "Space"},     {7800, "DownArrow"},
        {8000, "RightArrow"}, {8200, "DownArrow"}, {8400, "Space"}};
    presses.insert(presses.end(), change.begin(), change.end());
    const fs::path data = root / "data";
    const GameRun menu = RunSong(root, assets, data, {}, Presses(presses), 540, "menu");
    ASSERT_EQ(menu.exitCode, 0) << menu.log;
    EXPECT_NE(menu.log.find("display: fullscreen off, vsync off, cap 60, fps counter on"),
              std::string::npos)
        << menu.log;
    const std::string settings = ReadText(data / "settings.txt");
    for (const char *line : {"int\tvsync\t0\n", "int\tfpsCap\t60\n", "int\tshowFps\t1\n"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << settings;
    }
    // A broken value falls back to its default with a log line.
    {
        std::ofstream out(data / "settings.txt", std::ios::app);
        out << "int\tfpsCap\t75\n";
    }
    const GameRun again = RunSong(root, assets, data, {}, "", 30, "again");
    EXPECT_NE(again.log.find("setting \"fpsCap\" is not one of"), std::string::npos) << again.log;
}

} // namespace
