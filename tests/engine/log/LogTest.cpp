/*
 * Checks where a logged line ends up: in the live captures, in marrowbeat.log in the data folder,
 * and on the terminal if the settings let it through. Each test makes a ServicesTempFolder before
 * it logs, so its lines go to a file in that folder, then reads them back through a Capture or
 * ReadFile. The log is shared by the whole program and reached by static calls, so its open file
 * and terminal setting last from one call to the next and the order of steps within a test
 * matters.
 */
#include "engine/log/Log.h"
#include "engine/core/Files.h"

#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Engine::Log;
using Engine::LogLevel;

TEST(LogTest, CaptureKeepsLevelAndExactMessage) {
    MbTest::ServicesTempFolder data;
    Log::Capture capture;
    Log::Info("Loaded week \"tutorial\"");
    Log::Warning("missing icon.png");
    Log::Error(std::string("chart: line 3, expected ','"));

    std::vector<Engine::LogLine> lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].message, "Loaded week \"tutorial\"");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].message, "chart: line 3, expected ','");
    EXPECT_TRUE(capture.Contains("icon.png"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "icon.png"));
    // The text was logged, but as a warning: with a level given, level and text must match on the
    // same line.
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "icon.png"));
    EXPECT_FALSE(capture.Contains("not logged"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

// A capture holds the lines logged during its own life. The inner one starts empty and so lacks
// "before", and it does not take lines away from the outer one, which ends with all three.
TEST(LogTest, CapturesNestAndStopWhenDestroyed) {
    MbTest::ServicesTempFolder data;
    Log::Capture outer;
    Log::Info("before");
    {
        Log::Capture inner;
        Log::Info("during");
        EXPECT_EQ(inner.lines().size(), 1u);
        EXPECT_FALSE(inner.Contains("before"));
    }
    Log::Info("after");
    std::vector<Engine::LogLine> lines = outer.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].message, "during");
    EXPECT_EQ(lines[2].message, "after");
    outer.Clear();
    EXPECT_TRUE(outer.lines().empty());
}

TEST(LogTest, LinesFromOtherThreadsAreCapturedWhole) {
    MbTest::ServicesTempFolder data;
    Log::Capture capture;
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number is captured by copy, because the loop changes t while the threads already
        // started are still running.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                Log::Info("worker " + std::to_string(t) + " line " + std::to_string(i));
            }
        });
    }
    // All threads must be finished before the lines are counted, or the total could fall short of
    // 4 x 200 = 800.
    for (std::thread &thread : threads) {
        thread.join();
    }
    std::vector<Engine::LogLine> lines = capture.lines();
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const Engine::LogLine &line : lines) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test. A message broken into by another thread would begin with something
        // else.
        EXPECT_EQ(line.message.rfind("worker ", 0), 0u) << line.message;
    }
    // The file holds every line too, each on its own line.
    std::optional<std::string> file = Engine::ReadFile(data.File("marrowbeat.log"));
    ASSERT_TRUE(file.has_value());
    std::size_t newlines = 0;
    for (char c : *file) {
        newlines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(newlines, static_cast<std::size_t>(kThreads * kLines));
}

// CloseFile marks the end of a run: the next line logged opens the file anew and the old one
// becomes marrowbeat.prev.log. The exact comparisons also fix the line format, which is the level
// in brackets, a space, the message and a newline.
TEST(LogTest, FileGoesToDataFolderAndKeepsPreviousRun) {
    MbTest::ServicesTempFolder data;
    Log::Warning("first run line");
    EXPECT_EQ(Log::FilePath(), data.File("marrowbeat.log"));
    // A new run (the file is opened again) keeps the previous file beside the new one.
    Log::CloseFile();
    Log::Error("second run line");
    Log::CloseFile();

    std::optional<std::string> current = Engine::ReadFile(data.File("marrowbeat.log"));
    std::optional<std::string> previous = Engine::ReadFile(data.File("marrowbeat.prev.log"));
    ASSERT_TRUE(current.has_value());
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(*previous, "[warning] first run line\n");
    EXPECT_EQ(*current, "[error] second run line\n");
}

// Changing folders is not a new run. When the second folder's object is destroyed, logging returns
// to the first folder and adds to its file, so no previous file may appear there, unlike after
// CloseFile.
TEST(LogTest, NewDataFolderOpensNewFile) {
    MbTest::ServicesTempFolder first;
    Log::Info("into the first folder");
    {
        MbTest::ServicesTempFolder second;
        Log::Info("into the second folder");
        std::optional<std::string> text = Engine::ReadFile(second.File("marrowbeat.log"));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, "[info] into the second folder\n");
    }
    // Coming back to the first folder goes on with its file instead of starting a new one.
    Log::Info("back in the first folder");
    std::optional<std::string> text = Engine::ReadFile(first.File("marrowbeat.log"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "[info] into the first folder\n[info] back in the first folder\n");
    EXPECT_FALSE(Engine::FileExists(first.File("marrowbeat.prev.log")));
}

// The terminal shows a player the problems, not the chatter; the file keeps every line.
TEST(LogTest, TheTerminalShowsProblemsAndTheFileEverything) {
    MbTest::ServicesTempFolder data;
    struct Case {
        Engine::TerminalLines lines;
        LogLevel level;
        // Marks lines logged through Chatter, which under Problems stay off the terminal whatever
        // their level, even Error.
        bool chatter;
        bool shown;
    };
    const Case cases[] = {
        {Engine::TerminalLines::Problems, LogLevel::Info, false, false},
        {Engine::TerminalLines::Problems, LogLevel::Warning, false, true},
        {Engine::TerminalLines::Problems, LogLevel::Error, false, true},
        {Engine::TerminalLines::Problems, LogLevel::Warning, true, false},
        {Engine::TerminalLines::Problems, LogLevel::Error, true, false},
        {Engine::TerminalLines::All, LogLevel::Info, false, true},
        {Engine::TerminalLines::All, LogLevel::Warning, true, true},
    };
    for (const Case &c : cases) {
        Log::SetTerminalLines(c.lines);
        // Asks only for the decision, so nothing has to be read back from a real terminal.
        EXPECT_EQ(Log::ShownOnTerminal(c.level, c.chatter), c.shown)
            << Log::LevelName(c.level) << (c.chatter ? " chatter" : "");
    }
    // The last row left All set. With Problems back, the terminal leaves out both lines logged
    // next, one for being chatter and one for its level, yet both must be in the file.
    Log::SetTerminalLines(Engine::TerminalLines::Problems);
    Log::Chatter(LogLevel::Warning, "banner list: trying again in 5 s");
    Log::Info("menu ready");
    Log::SetTerminalLines(Engine::TerminalLines::All);
    const auto text = Engine::ReadFile(Log::FilePath());
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("[warning] banner list: trying again in 5 s"), std::string::npos);
    EXPECT_NE(text->find("[info] menu ready"), std::string::npos);
}
