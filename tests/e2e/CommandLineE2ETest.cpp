// The game's command line end to end: what it refuses (with exit status 2 and a message),
// what it prints, and the options that start a song.
#include "common/GameProcess.h"
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using MbTest::GameRun;
using MbTest::ReadText;

// Starts the real game as a child process and checks its exit status, its two output streams and
// its log. The table-driven test runs one CliCase per process and looks for a piece of text on the
// stream the case names. Two plain tests follow, for what reaches the terminal as against the log
// file and for the list of song titles. The fixture tests then play songs through RunSong with
// scripted input and read the judgement lines. Every test works in its own folder below e2e-cli,
// so folder names must not collide.
struct CliCase {
    // Used both as the folder name and as the suffix of the test's name, so it must be unique and
    // hold only characters that GoogleTest accepts in a name.
    const char *name;
    std::vector<std::string> args;
    bool noDisplay; // run with an environment that has no display at all
    int code;
    // Matched as a substring, so it can pin more than the words: the newline that ends the version
    // case rejects a longer version number, and the comma after "Tutorame" in the unknown-song
    // case requires that the list goes on.
    const char *shown; // part of what is printed
    bool onStdout;     // printed on standard output (else standard error)
};

class CommandLineTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(CommandLineTest, RefusesWhatItDoesNotKnowAndPrintsWhatIsAskedFor) {
    const CliCase &c = GetParam();
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-cli" / c.name;
    fs::remove_all(root);
    fs::create_directories(root / "data");
    std::vector<std::string> args = {MB_GAME_EXE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // These follow the case's own arguments, so a case must not end with an option that still
    // needs its value: "--data-dir" would stand where that value belongs.
    args.insert(args.end(), {"--data-dir", (root / "data").string(), "--assets",
                             (fs::path(MB_BINARY_DIR) / "assets").string()});
    // Every log line on standard error, as in the other runs of the tests.
    std::vector<std::string> bare = {"PATH=/usr/bin:/bin", "HOME=" + root.string(),
                                     "MB_LOG_TERMINAL=all"};
    // The bare environment replaces the inherited one, so no display variable gets through. It has
    // to carry MB_LOG_TERMINAL=all, because noDisplayHeadless looks for "Scene 0 loaded" on
    // standard error, and that is an info line, which the terminal test below expects to be absent
    // without the variable.
    const int code = MbTest::RunGameProcess(args, (root / "err").string(), (root / "out").string(),
                                            c.noDisplay ? &bare : nullptr);
    const std::string out = ReadText(root / "out");
    const std::string err = ReadText(root / "err");
    EXPECT_EQ(code, c.code) << err;
    EXPECT_NE((c.onStdout ? out : err).find(c.shown), std::string::npos) << "stdout:\n"
                                                                         << out << "\nstderr:\n"
                                                                         << err;
    if (c.code == 2) {
        // Refused before anything starts: no scene was loaded.
        EXPECT_EQ(err.find("Loading scene"), std::string::npos) << err;
    }
}

// The last two cases are a pair: both run without a display, and only --headless turns the refusal
// with status 2 into a run that loads scene 0 and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CliCase{"stray",
                {"--headless", "--frames", "5", "menu"},
                false,
                2,
                "unexpected argument \"menu\"",
                false},
        CliCase{"dash",
                {"--headless", "--frames", "5", "-x"},
                false,
                2,
                "unexpected argument \"-x\"",
                false},
        CliCase{"shortHelp",
                {"-h", "--headless", "--frames", "5"},
                false,
                0,
                "usage: marrowbeat",
                true},
        CliCase{"version",
                {"--version", "--headless", "--frames", "5"},
                false,
                0,
                "marrowbeat " MB_TEST_VERSION "\n",
                true},
        CliCase{"zeroFrames", {"--headless", "--frames", "0"}, false, 2, "1 or more", false},
        CliCase{"negativeFrames", {"--headless", "--frames", "-4"}, false, 2, "1 or more", false},
        CliCase{"unknownSong",
                {"--headless", "--frames", "5", "--play", "Nosuchsong"},
                false,
                2,
                "unknown song \"Nosuchsong\"; the songs are: Tutorame, ",
                false},
        CliCase{"botAlone",
                {"--headless", "--frames", "5", "--bot"},
                false,
                2,
                "--bot does nothing without --play TITLE or --story WEEK",
                false},
        CliCase{"difficultyAlone",
                {"--headless", "--frames", "5", "--difficulty", "hard"},
                false,
                2,
                "--difficulty does nothing without --play TITLE or --story WEEK",
                false},
        CliCase{"helpSaysBotWorksWithStory",
                {"--help"},
                false,
                0,
                "with --play or --story: the bot plays",
                true},
        CliCase{"helpNamesTheInstalledReadme",
                {"--help"},
                false,
                0,
                "share/doc/marrowbeat/README.md",
                true},
        CliCase{"noDisplay", {"--frames", "5"}, true, 2, "no display", false},
        CliCase{"noDisplayHeadless",
                {"--headless", "--frames", "5", "--until-scene", "0"},
                true,
                0,
                "Scene 0 loaded",
                false}),
    [](const auto &param) { return std::string(param.param.name); });

// A player's terminal shows warnings and errors only; the log file keeps every line.
TEST(CommandLineTerminal, ShowsProblemsOnlyAndTheLogFileEverything) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-cli" / "terminal";
    fs::remove_all(root);
    fs::create_directories(root / "data");
    // MB_LOG_TERMINAL is left out on purpose: setting it to "all", as the cases above do, would
    // put info lines on standard error and fail the check below.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + root.string()};
    const int code = MbTest::RunGameProcess(
        {MB_GAME_EXE, "--headless", "--frames", "60", "--until-scene", "0", "--data-dir",
         (root / "data").string(), "--assets", (fs::path(MB_BINARY_DIR) / "assets").string()},
        (root / "err").string(), (root / "out").string(), &env);
    EXPECT_EQ(code, 0);
    const std::string err = ReadText(root / "err");
    EXPECT_EQ(err.find("[info]"), std::string::npos) << err;
    const std::string file = ReadText(root / "data" / "marrowbeat.log");
    // Shows that an info line really was logged in this run; without it, the absence of "[info]"
    // on the terminal would prove nothing.
    EXPECT_NE(file.find("[info] Scene 0 loaded"), std::string::npos) << file;
}

TEST(CommandLineSongs, UnknownSongListsEveryTitle) {
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-cli" / "titles";
    fs::create_directories(root);
    // Only the case of the first letter differs from the real title, so status 2 shows that the
    // match is case-sensitive. The search for "Tutorame" below is case-sensitive too and cannot be
    // satisfied by an echo of this argument.
    const int code =
        MbTest::RunGameProcess({MB_GAME_EXE, "--headless", "--frames", "5", "--play", "tutorame"},
                               (root / "err").string());
    EXPECT_EQ(code, 2);
    const std::string err = ReadText(root / "err");
    // Titles are matched exactly; the list names the last week's songs too.
    for (const char *title : {"Tutorame", "Frostmarket", "Pellor", "Tavin"}) {
        EXPECT_NE(err.find(title), std::string::npos) << err;
    }
}

class SongOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-cli" / info->name();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }
    GameRun Play(const std::vector<std::string> &options, const std::string &script, int frames,
                 const std::string &tag) {
        // The tag picks the data folder, so runs with different tags share no settings or
        // statistics, while reusing a tag within one test would carry them over.
        return MbTest::RunSong(root, assets, root / (tag + "-data"), options, script, frames, tag);
    }
    fs::path root;
    fs::path assets;
};

TEST_F(SongOptionsTest, TheBotOfAStoryWeekPlaysEverySong) {
    const GameRun first = Play({"--story", "0", "--bot"}, "", 6000, "first");
    // The first run has no script, so it stops at the first song's results screen and serves to
    // find when Return must be pressed. The second run repeats the same options from a fresh
    // folder, so that moment still fits. Its 12000 frames, 200 s at 60 a second, leave room for
    // two songs of up to 100 s each.
    const std::string answer = MbTest::ReturnAfterResults(first);
    ASSERT_FALSE(answer.empty()) << first.judgements;
    const GameRun run = Play({"--story", "0", "--bot"}, answer, 12000, "week");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_GE(run.Lines("start").size(), 2u) << run.judgements;
    // The second song is played by the bot too: hit to the end, never lost.
    EXPECT_TRUE(run.Lines("miss side=1").empty()) << run.judgements;
    // The space after the 2 keeps the search from matching scenes whose numbers merely begin with
    // 2, such as 20.
    EXPECT_EQ(run.log.find("Loading scene 2 "), std::string::npos) << run.log;
    const auto results = run.Lines("results song=");
    // Has to stop the test on failure, since results[1], the second song's line, is read next.
    ASSERT_EQ(results.size(), 2u) << run.judgements << run.log;
    EXPECT_EQ(MbTest::Field(results[1], "best"), "bot") << results[1];
    EXPECT_EQ(MbTest::Field(results[1], "misses"), "0") << results[1];
}

TEST_F(SongOptionsTest, ADigitInAnInputScriptIsThatDigitsKey) {
    // The 7 key is the development shortcut to the game-over scene.
    const GameRun run = Play({"--play", "Tutorame", "--bot", "--until-scene", "2"},
                             "3000 key down 7\n3050 key up 7\n", 400, "seven");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("Scene 2 loaded"), std::string::npos) << run.log;
}

} // namespace
