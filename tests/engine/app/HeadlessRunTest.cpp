// The real game binary, headless: frames, exit codes, scenes and screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// Launches the game executable as a child process and judges it from outside, by its exit status,
// its captured output and the files it leaves or removes. The fixture gives each test a fresh
// temporary folder, which serves as the game's data folder and also holds out.txt, the file Output
// reads back. Run blocks until the game has ended, so the tests that signal a running game use
// TerminateWhenLogged instead, which spawns the process itself to learn its id. Both truncate
// out.txt, so Output must be read before the next launch.
extern char **environ;

namespace {

#ifdef MB_GAME_EXE
const char *kExe = MB_GAME_EXE;
#else
const char *kExe = MB_BINARY_DIR "/bin/marrowbeat";
#endif

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "mb-run-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string it is given, so pattern has to be a
        // writable buffer and holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // A missing binary stops the test here with its path, rather than surfacing later as the
        // shell's own "not found" exit code.
        ASSERT_TRUE(std::filesystem::exists(kExe)) << kExe << " is not built";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Exit status of the game with these arguments (quoted paths are our own temp dir).
    int Run(const std::string &args) {
        // args goes in unquoted so that the shell splits it into separate flags; a caller that
        // puts a path in it has to quote that path itself.
        std::string cmd = std::string("'") + kExe + "' --headless --data-dir '" + dir + "' " +
                          args + " >'" + dir + "/out.txt' 2>&1";
        int status = std::system(cmd.c_str());
        // system returns a wait status, not an exit code: on Linux an exit code of 2 arrives as
        // 512 and is unpacked here. Real codes lie between 0 and 255, so -1 cannot match an
        // expected one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() {
        std::ifstream in(dir + "/out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

struct RunCase {
    const char *name;
    const char *args;
    int exitCode;
};

class HeadlessRunCases : public HeadlessRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(HeadlessRunCases, ExitsWithTheExpectedCode) {
    EXPECT_EQ(Run(GetParam().args), GetParam().exitCode) << Output();
}

// The expected codes fall into three groups: 0 for a run that completes, 2 for arguments or input
// files that are rejected, and 3 for a run whose awaited scene never came.
INSTANTIATE_TEST_SUITE_P(
    Flags, HeadlessRunCases,
    ::testing::Values(RunCase{"Frames", "--frames 30", 0},
                      RunCase{"UntilStartScene", "--frames 600 --until-scene 0", 0},
                      RunCase{"UntilSceneNeverLoaded", "--frames 5 --until-scene 4242", 3},
                      RunCase{"UnknownFlag", "--frames 5 --no-such-flag", 2},
                      RunCase{"BadFrames", "--frames many", 2},
                      RunCase{"UnknownScene", "--frames 5 --scene 4242", 2},
                      RunCase{"MissingScript", "--frames 5 --script /nonexistent/run.txt", 2},
                      RunCase{"BadScreenshot", "--frames 5 --screenshot-at soon", 2}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST_F(HeadlessRunTest, StartRemovesLeftoverTemporaryFilesOfItsOwnOnly) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/songdata/Tutorame");
    const std::string leftover = dir + "/songdata/Tutorame/stats.dat.tmp-31337-2";
    const std::string mine = dir + "/songdata/Tutorame/notes.txt";
    // The temporary stream closes at the end of the statement, so the text is written before the
    // file time is set back below; a later flush would make the file look new again.
    std::ofstream(leftover) << "half a file";
    std::ofstream(mine) << "a player's own file";
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Both files get the same age, so notes.txt has to survive because of its name and not because
    // it is newer.
    fs::last_write_time(mine, fs::file_time_type::clock::now() - std::chrono::hours(2));
    EXPECT_EQ(Run("--frames 2"), 0) << Output();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(HeadlessRunTest, AnInputScriptOverTheLimitIsRefusedClearly) {
    {
        // A sparse file: 65 MiB long without writing 65 MiB.
        std::ofstream big(dir + "/big.txt");
        // Seeks to byte 68157439 (65 * 1048576 - 1), so the single byte written next makes the
        // file exactly 65 MiB, just over the 64 MiB named in the message.
        big.seekp((std::streamoff{65} << 20) - 1);
        big.put('\n');
    }
    EXPECT_EQ(Run("--frames 5 --script '" + dir + "/big.txt'"), 2);
    EXPECT_NE(Output().find("64 MiB"), std::string::npos) << Output();
}

// Starts the game with extra environment, sends it SIGTERM once its log shows `ready` and
// returns its wait status and how long it took to end after the signal.
std::pair<int, double> TerminateWhenLogged(const std::string &dir, const char *extraEnv,
                                           const std::string &ready,
                                           const std::vector<std::string> &extraArgs = {}) {
    // The frame count is huge so that the run does not end by itself before the signal arrives.
    std::vector<std::string> args = {kExe, "--headless", "--data-dir",
                                     dir,  "--frames",   "100000000"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char *> argv;
    for (auto &a : args) {
        // argv points into the strings of args, so args must not grow or change from here until
        // the spawn.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char **e = environ; *e != nullptr; ++e) {
        envText.emplace_back(*e);
    }
    if (extraEnv != nullptr) {
        envText.emplace_back(extraEnv);
    }
    std::vector<char *> envp;
    for (auto &e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only descriptor 2 is redirected, so the text in `ready` has to appear on standard error to
    // be found; standard output stays that of the test process.
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kExe, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // On Linux a status of -1 does not count as a normal exit, so the WIFEXITED check in the
        // callers fails for a game that never started.
        return {-1, 0.0};
    }
    // Waits for the game to reach the moment under test, however loaded the machine is.
    for (int i = 0; i < 3000; ++i) {
        // Reopening and reading from the start each round finds the text even when the game wrote
        // it in several parts.
        std::ifstream in(dir + "/out.txt");
        std::string log(std::istreambuf_iterator<char>(in), {});
        if (log.find(ready) != std::string::npos) {
            break;
        }
        // 3000 rounds of 10 ms give the game at least 30 seconds. If the text never shows, the
        // signal is sent anyway and the caller's checks decide.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGTERM);
    auto sent = std::chrono::steady_clock::now();
    int status = -1;
    double waited = 0.0;
    while (waited < 10.0) {
        // WNOHANG makes waitpid return 0 while the game still runs, which lets the loop give up
        // after 10 seconds instead of hanging.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        if (done == pid) {
            return {status, waited};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    // The killed process has been reaped by now; -1 replaces its status so that a timeout reads as
    // "did not exit".
    return {-1, waited};
}

TEST_F(HeadlessRunTest, SigtermEndsAGameInALongDecodeCleanly) {
    // The title's images decode on worker threads; the first frame, drawn for its
    // screenshot, waits for them on the main thread.
    auto [status, seconds] =
        TerminateWhenLogged(dir, "MB_TEST_STALL_IMAGE_DECODE=1", "image decoding stalls here",
                            {"--screenshot-at", "0:" + dir + "/first.png"});
    // The decode stops and the main loop quits the normal way (saving what changed), not the
    // watchdog's 128 + SIGTERM that skips every save.
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    // SIGTERM is 15, so an exit through the watchdog would show here as 143.
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    EXPECT_LT(seconds, 2.0);
    EXPECT_NE(Output().find("decoding stopped: the game is quitting"), std::string::npos)
        << Output();
}

TEST_F(HeadlessRunTest, SigtermEndsARunningGameCleanly) {
    auto [status, seconds] = TerminateWhenLogged(dir, nullptr, "menu opened on the title");
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    EXPECT_LT(seconds, 2.0);
}

TEST_F(HeadlessRunTest, ScriptQuitEndsTheRunEarly) {
    std::ofstream(dir + "/run.txt") << "# stop after half a second\n500 quit\n";
    EXPECT_EQ(Run("--frames 100000 --script '" + dir + "/run.txt'"), 0) << Output();
    // Running out of frames also ends with 0, so this line of output is what shows that the script
    // stopped the run.
    EXPECT_NE(Output().find("quit at 500 ms"), std::string::npos) << Output();
}

TEST_F(HeadlessRunTest, ScriptErrorNamesFileAndLine) {
    // The first line is valid and the second is not, so the error must count lines from 1 and
    // point past the good one.
    std::ofstream(dir + "/run.txt") << "100 key down a\n200 key hover a\n";
    EXPECT_EQ(Run("--frames 5 --script '" + dir + "/run.txt'"), 2);
    EXPECT_NE(Output().find("run.txt:2:"), std::string::npos) << Output();
}

TEST_F(HeadlessRunTest, ScreenshotIsWrittenAtItsTime) {
    // The shell joins the bare time and the quoted path into one argument.
    EXPECT_EQ(Run("--frames 30 --screenshot-at 0.25:'" + dir + "/shot.png'"), 0) << Output();
    ASSERT_TRUE(std::filesystem::exists(dir + "/shot.png")) << Output();
    std::ifstream png(dir + "/shot.png", std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG file starts with a non-text byte followed by these three letters, hence the offset of
    // 1. A short read leaves zeros and fails the comparison.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST_F(HeadlessRunTest, LogFileGoesToTheDataFolder) {
    EXPECT_EQ(Run("--frames 2"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/marrowbeat.log")) << Output();
}

} // namespace
