// The menus end to end: the real game, headless, a fresh data folder and scripted keys.
#include "common/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One scripted run of the game; returns what it logged.
struct MenuRun {
    int exitCode = -1;
    std::string log;
    bool Has(const std::string &line) const { return log.find(line) != std::string::npos; }
    int Count(const std::string &text) const {
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

class MenuFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-menus" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "data");
    }

    // Keys are "MS down|up NAME" pairs written as presses of 50 ms.
    // `extra` holds further script lines as they stand (pointer events).
    MenuRun Run(const std::vector<std::pair<int, std::string>> &presses, int frames,
                const std::string &tag, const std::vector<std::string> &extra = {}) {
        const fs::path script = root / (tag + ".script");
        {
            std::ofstream out(script);
            for (const auto &[ms, key] : presses) {
                out << ms << " key down " << key << "\n";
                out << ms + 50 << " key up " << key << "\n";
            }
            for (const auto &line : extra)
                out << line << "\n";
        }
        const fs::path logFile = root / (tag + ".log");
        std::vector<std::string> args = {
            MB_GAME_EXE,  "--headless",
            "--frames",   std::to_string(frames),
            "--data-dir", (root / "data").string(),
            "--assets",   (fs::path(MB_BINARY_DIR) / "assets").string(),
            "--script",   script.string()};
        MenuRun run;
        run.exitCode = MbTest::RunGameProcess(args, logFile.string());
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        run.log = text.str();
        return run;
    }

    // Half a second after the results screen of a song played with `keys` comes up (it
    // waits for Return); -1 when it does not. The data folder is emptied again afterwards.
    int ResultsAnswerTime(const std::vector<std::pair<int, std::string>> &keys) {
        const MenuRun waiting = Run(keys, 60 * 100, "probe");
        const size_t shown = waiting.log.find("results song=");
        const size_t clock =
            shown == std::string::npos ? shown : waiting.log.find(" clock=", shown);
        fs::remove_all(root / "data");
        fs::create_directories(root / "data");
        if (clock == std::string::npos)
            return -1;
        return std::atoi(waiting.log.c_str() + clock + 7) + 500;
    }

    fs::path root;
};

// Title to main menu: Return at 0.5 s, the move takes 2.2 s.
const std::pair<int, std::string> kLeaveTitle{500, "Return"};

TEST_F(MenuFlowTest, ReturnLeavesTheTitleForTheMainMenu) {
    // A second press while the move runs starts nothing more.
    const MenuRun run = Run({kLeaveTitle, {700, "Return"}}, 200, "title");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("menu panel: main menu")) << run.log;
    EXPECT_EQ(run.Count("menu panel: main menu"), 1) << run.log;
}

TEST_F(MenuFlowTest, AfterTheIntroReturnStillLeavesTheTitle) {
    // The intro ends 3.5 s in; from then on the title waits for its confirm.
    const MenuRun run = Run({{5000, "Return"}}, 480, "late");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("clicked ok 1")) << run.log;
    EXPECT_TRUE(run.Has("menu panel: main menu")) << run.log;
}

TEST_F(MenuFlowTest, ByTouchTheFirstTapHidesTheIntroAndTheSecondLeaves) {
    const MenuRun run = Run({}, 300, "touch",
                            {"1000 pointer down 0 640 300", "1050 pointer up 0 640 300",
                             "2000 pointer down 0 640 300", "2050 pointer up 0 640 300"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("clicked ok 0")) << run.log;
    EXPECT_TRUE(run.Has("clicked ok 1")) << run.log;
    EXPECT_TRUE(run.Has("menu panel: main menu")) << run.log;
}

TEST_F(MenuFlowTest, TitleStaysWithoutAConfirmAndEscapeDoesNothingThere) {
    // Escape during the intro and after it.
    const MenuRun run = Run({{1000, "Escape"}, {4500, "Escape"}}, 400, "idle");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_FALSE(run.Has("menu panel: main menu")) << run.log;
}

TEST_F(MenuFlowTest, FreshFreeplayListsOnlyTheTutorial) {
    const MenuRun run = Run({kLeaveTitle, {3200, "DownArrow"}, {3500, "Return"}}, 400, "freeplay");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("menu panel: freeplay")) << run.log;
    EXPECT_TRUE(run.Has("freeplay list: Tutorame\n")) << run.log;
    EXPECT_EQ(run.Count("freeplay list: "), 1) << run.log;
    EXPECT_TRUE(fs::exists(root / "data" / "songdata" / "Tutorame" / "stats.dat"));
}

TEST_F(MenuFlowTest, TheBotPlaysTheTutorialAndFreeplayThenShowsItsStatistics) {
    // Freeplay, bot play on (Space), Return: the song is played to its end by the bot and
    // the game comes back to freeplay, whose list now reads the new statistics.
    // The results screen waits for Return; a first run tells when it comes up.
    std::vector<std::pair<int, std::string>> keys = {
        kLeaveTitle, {3200, "DownArrow"}, {3500, "Return"}, {6200, "Space"}, {6500, "Return"}};
    const MenuRun waiting = Run(keys, 60 * 100, "waiting");
    const size_t shown = waiting.log.find("results song=Tutorame");
    ASSERT_NE(shown, std::string::npos) << waiting.log;
    const size_t clock = waiting.log.find(" clock=", shown);
    ASSERT_NE(clock, std::string::npos) << waiting.log;
    const int answerAt = std::atoi(waiting.log.c_str() + clock + 7) + 500;
    keys.push_back({answerAt, "Return"});
    fs::remove_all(root / "data");
    fs::create_directories(root / "data");
    const MenuRun run = Run(keys, (answerAt + 4000) * 60 / 1000, "bot");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("Toggle is ON")) << run.log;
    EXPECT_TRUE(run.Has("freeplay: loading Tutorame on Hard")) << run.log;
    // The first start's record is all zeros; the bot's play scores.
    EXPECT_TRUE(run.Has("freeplay stats of Tutorame: score 0, misses 0, combo 0, Hard")) << run.log;
    EXPECT_EQ(run.Count("freeplay list: Tutorame\n"), 2) << run.log;
    EXPECT_TRUE(run.Has("menu opened on freeplay")) << run.log;
    const size_t back = run.log.find("menu opened on freeplay");
    const size_t stats = run.log.find("freeplay stats of Tutorame: score ", back);
    ASSERT_NE(stats, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("freeplay stats of Tutorame: score 0,", back), std::string::npos)
        << run.log;
}

TEST_F(MenuFlowTest, ATapOnTheSelectedSongPlaysIt) {
    const MenuRun run = Run({kLeaveTitle, {3200, "DownArrow"}, {3500, "Return"}}, 440, "tap",
                            {"6200 pointer down 0 380 360", "6250 pointer up 0 380 360"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("freeplay: loading Tutorame on Hard")) << run.log;
}

TEST_F(MenuFlowTest, StoryModeStartsTheFirstWeekOnNormal) {
    const MenuRun run = Run({kLeaveTitle, {3200, "Return"}, {6000, "Return"}}, 460, "story");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("story mode panel: week 0 on Normal")) << run.log;
    EXPECT_TRUE(run.Has("story mode: week 0 \"Warm-Up Alley\" on Normal, first song Tutorame"))
        << run.log;
}

TEST_F(MenuFlowTest, GhostTappingSurvivesARestartAndPlayingTheOpponentDoesNot) {
    // Options (Down twice), the ghost-tapping entry (Down twice), flip it; then the note
    // layout entry (Up once), open it and flip play-as-opponent with Space.
    const MenuRun first = Run({kLeaveTitle,
                               {3200, "DownArrow"},
                               {3400, "DownArrow"},
                               {3600, "Return"},
                               {6200, "DownArrow"},
                               {6400, "DownArrow"},
                               {6600, "Return"},
                               {6800, "UpArrow"},
                               {7000, "Return"},
                               {7200, "Space"}},
                              480, "first");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_TRUE(first.Has("options: ghost tapping off, play as the opponent off")) << first.log;
    EXPECT_TRUE(first.Has("Toggle is ON")) << first.log;
    EXPECT_TRUE(first.Has("play enemy True")) << first.log;

    const MenuRun second = Run(
        {kLeaveTitle, {3200, "DownArrow"}, {3400, "DownArrow"}, {3600, "Return"}}, 400, "second");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_TRUE(second.Has("options: ghost tapping on, play as the opponent off")) << second.log;
}

// Back on the main menu, the entry of the panel just left is selected: Return opens it again.
struct BackCase {
    const char *name;
    std::vector<std::pair<int, std::string>> toPanel; // from the main menu, at 3.2 s
    const char *panelLine;
};

class MainMenuReturnTest : public MenuFlowTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(MainMenuReturnTest, SelectsTheEntryYouCameFrom) {
    const BackCase &c = GetParam();
    std::vector<std::pair<int, std::string>> presses = {kLeaveTitle};
    presses.insert(presses.end(), c.toPanel.begin(), c.toPanel.end());
    // The panel is up by 6 s; Escape takes 1.2 s back; Return then opens the selected entry.
    presses.push_back({6200, "Escape"});
    presses.push_back({7800, "Return"});
    const MenuRun run = Run(presses, 660, c.name);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Count(c.panelLine), 2) << run.log;
    EXPECT_EQ(run.Count("menu panel: main menu"), 2) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MainMenuReturnTest,
    ::testing::Values(
        BackCase{"story", {{3500, "Return"}}, "menu panel: story mode"},
        BackCase{"freeplay", {{3200, "DownArrow"}, {3500, "Return"}}, "menu panel: freeplay"},
        BackCase{"options",
                 {{3200, "DownArrow"}, {3350, "DownArrow"}, {3500, "Return"}},
                 "menu panel: options"}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(MenuFlowTest, AfterAFreeplaySongTheMainMenuSelectsFreeplay) {
    // Bot play of the tutorial from freeplay; back on freeplay, Escape, then Return.
    std::vector<std::pair<int, std::string>> keys = {
        kLeaveTitle, {3200, "DownArrow"}, {3500, "Return"}, {6200, "Space"}, {6500, "Return"}};
    const int answer = ResultsAnswerTime(keys);
    ASSERT_GT(answer, 0);
    keys.push_back({answer, "Return"});
    keys.push_back({answer + 4000, "Escape"});
    keys.push_back({answer + 6000, "Return"});
    const MenuRun run = Run(keys, (answer + 9000) * 60 / 1000, "song");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const size_t back = run.log.find("menu opened on freeplay");
    ASSERT_NE(back, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("menu panel: main menu", back), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("menu panel: freeplay", back), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("menu panel: story mode", back), std::string::npos) << run.log;
}

TEST_F(MenuFlowTest, ADifficultyChosenWithTheKeysIsKeptAfterTheSong) {
    // Freeplay opens on Hard; Left makes it Normal; the bot plays the song; back on
    // freeplay the statistics line shows Normal.
    std::vector<std::pair<int, std::string>> keys = {kLeaveTitle,      {3200, "DownArrow"},
                                                     {3500, "Return"}, {6000, "LeftArrow"},
                                                     {6200, "Space"},  {6500, "Return"}};
    const int answer = ResultsAnswerTime(keys);
    ASSERT_GT(answer, 0);
    keys.push_back({answer, "Return"});
    const MenuRun run = Run(keys, (answer + 4000) * 60 / 1000, "freeplay");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("freeplay: loading Tutorame on Normal")) << run.log;
    const size_t back = run.log.find("menu opened on freeplay");
    ASSERT_NE(back, std::string::npos) << run.log;
    const size_t stats = run.log.find("freeplay stats of Tutorame: score ", back);
    ASSERT_NE(stats, std::string::npos) << run.log;
    const std::string line = run.log.substr(stats, run.log.find('\n', stats) - stats);
    EXPECT_NE(line.find(", Normal"), std::string::npos) << line;

    // Story mode: Right on the story panel (Normal to Hard) is stored the same way.
    const MenuRun story = Run({kLeaveTitle, {3500, "Return"}, {6000, "RightArrow"}}, 420, "story");
    ASSERT_EQ(story.exitCode, 0) << story.log;
    std::ifstream settings(root / "data" / "settings.txt");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find("selectedDifficulty\t2"), std::string::npos) << text.str();
}

TEST_F(MenuFlowTest, ReturnDuringTheLoadingFadeStartsNoSecondLoad) {
    // Story mode: the week loads on the first Return; the second comes during its fade.
    const MenuRun story =
        Run({kLeaveTitle, {3500, "Return"}, {6000, "Return"}, {6400, "Return"}, {6700, "Escape"}},
            520, "story");
    ASSERT_EQ(story.exitCode, 0) << story.log;
    EXPECT_EQ(story.Count("story mode: week 0"), 1) << story.log;
    EXPECT_EQ(story.Count("Loading scene 1 "), 1) << story.log;
    EXPECT_EQ(story.Count("menu panel: main menu"), 1) << story.log;

    // Freeplay the same (Left during the fade changes nothing either).
    const MenuRun freeplay = Run({kLeaveTitle,
                                  {3200, "DownArrow"},
                                  {3500, "Return"},
                                  {6200, "Return"},
                                  {6600, "Return"},
                                  {6800, "LeftArrow"}},
                                 520, "freeplay");
    ASSERT_EQ(freeplay.exitCode, 0) << freeplay.log;
    EXPECT_EQ(freeplay.Count("freeplay: loading "), 1) << freeplay.log;
    EXPECT_EQ(freeplay.Count("Loading scene 1 "), 1) << freeplay.log;
    std::ifstream settings(root / "data" / "settings.txt");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find("selectedDifficulty\t1"), std::string::npos) << text.str();
}

} // namespace
