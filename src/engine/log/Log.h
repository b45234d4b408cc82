// The engine's log: info, warning and error lines to standard error, a log file, and test captures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// One logged line as a capture sees it: the message exactly as the caller passed it.
struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string message;
};

// Which lines standard error shows: the player's terminal gets warnings and errors, and
// not the chatter of retries and requests; the file and captures always get every line.
// MB_LOG_TERMINAL=all in the environment shows every line (the test programs set it).
enum class TerminalLines { Problems, All };

// Any thread may log (the web worker and the audio loader do); a line is never torn.
// The log file "marrowbeat.log" in the persistent data folder is opened on the first line;
// the previous run's file is kept as "marrowbeat.prev.log".
class Log final {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    // A line that comes again and again while something is retried or asked for (an ad
    // server that does not answer): in the file, kept off the terminal whatever its level.
    static void Chatter(LogLevel level, std::string_view message);

    // Standard error output can be silenced (the file and captures still get every line).
    static void SetEchoToStderr(bool echo);
    static void SetTerminalLines(TerminalLines lines);
    // Whether standard error shows a line of that level (chatter or not) now.
    static bool ShownOnTerminal(LogLevel level, bool chatter);
    // Closes the log file and ends this run's log: the next line starts a new file in the
    // current persistent data folder, keeping the old one as the previous run's.
    // (Changing the data folder alone switches files; coming back to a folder appends.)
    static void CloseFile();
    // The file the log writes to, or empty if it is not open.
    static std::string FilePath();

    static const char *LevelName(LogLevel level);

    // Collects every line logged while it lives, on any thread. Captures nest: an outer
    // capture also sees the lines an inner one collects.
    class Capture final {
    public:
        Capture();
        ~Capture();
        Capture(const Capture &) = delete;
        Capture &operator=(const Capture &) = delete;

        // A copy, so that a worker thread logging meanwhile cannot invalidate it.
        std::vector<LogLine> lines() const;
        // Whether any captured message contains the text.
        bool Contains(std::string_view text) const;
        bool Contains(LogLevel level, std::string_view text) const;
        std::size_t Count(LogLevel level) const;
        void Clear();

    private:
        friend class Log;
        std::vector<LogLine> captured;
    };

private:
    static void WriteLine(LogLevel level, std::string_view message, bool chatter);
};

} // namespace Engine
