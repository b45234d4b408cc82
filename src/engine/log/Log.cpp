#include "engine/log/Log.h"

#include "engine/core/Paths.h"
#include "engine/platform/PlatformLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>

namespace Engine {

namespace {

struct LogState {
    std::mutex mutex;
    bool echo = true;
    TerminalLines terminal = [] {
        const char *v = std::getenv("MB_LOG_TERMINAL");
        return v != nullptr && std::strcmp(v, "all") == 0 ? TerminalLines::All
                                                          : TerminalLines::Problems;
    }();
    std::FILE *file = nullptr;
    std::string filePath;
    // The data folder generation the file belongs to; a new data folder opens a new file.
    unsigned fileGeneration = 0;
    bool fileFailed = false;
    // A write to the file failed (a full disk): said once on the terminal.
    bool writeFailed = false;
    std::vector<Log::Capture *> captures;
    // Folders whose log this run has already started: going back to one appends to it
    // instead of turning this run's lines into the "previous run".
    std::set<std::string> startedFiles;
};

// Created on first use, so that logging works even from another file's static initializers.
LogState &State() {
    static LogState *state = new LogState(); // never destroyed: threads may log during exit
    return *state;
}

// The platform layer reports through the engine's log from the start of the program.
void PlatformLine(Platform::Severity severity, std::string_view message) {
    Log::Write(severity == Platform::Severity::Error     ? LogLevel::Error
               : severity == Platform::Severity::Warning ? LogLevel::Warning
                                                         : LogLevel::Info,
               message);
}

[[maybe_unused]] const bool platformSinkInstalled = [] {
    Platform::SetLogSink(&PlatformLine);
    return true;
}();

const char *kFileName = "marrowbeat.log";
constexpr off_t kReservedBytes = off_t{1} << 20;
const char *kPreviousFileName = "marrowbeat.prev.log";

// The caller holds the mutex. startedFiles stays as it is, so a later return to the same folder
// still appends.
void CloseLocked(LogState &s) {
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.filePath.clear();
    s.fileFailed = false;
}

// Opens the file for the current data folder. Called with the lock held; it must not log.
void OpenLocked(LogState &s) {
    unsigned generation = Paths::PersistentDataGeneration();
    if ((s.file != nullptr || s.fileFailed) && s.fileGeneration == generation) {
        return;
    }
    CloseLocked(s);
    s.fileGeneration = generation;
    std::string folder = Paths::PersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = Paths::Join(folder, kFileName);
    bool started = s.startedFiles.count(path) != 0;
    if (!started && std::filesystem::exists(path, ec)) {
        std::filesystem::rename(path, Paths::Join(folder, kPreviousFileName), ec);
    }
    s.file = std::fopen(path.c_str(), started ? "a" : "w");
    if (s.file == nullptr) {
        s.fileFailed = true;
        if (s.echo) {
            std::fprintf(stderr, "[warning] cannot open the log file %s\n", path.c_str());
        }
        return;
    }
    s.filePath = path;
    s.startedFiles.insert(path);
    s.writeFailed = false;
#ifdef __linux__
    // Room kept for the log while there is room: a disk that fills up during the game (the
    // statistics, a replay or the settings then not stored) still gets the lines that say so.
    ::fallocate(::fileno(s.file), FALLOC_FL_KEEP_SIZE, 0, kReservedBytes);
#endif
}

} // namespace

const char *Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

namespace {
bool Shown(const LogState &s, LogLevel level, bool chatter) {
    return s.echo && (s.terminal == TerminalLines::All || (!chatter && level != LogLevel::Info));
}

} // namespace

void Log::WriteLine(LogLevel level, std::string_view message, bool chatter) {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    for (Log::Capture *capture : s.captures) {
        capture->captured.push_back(LogLine{level, std::string(message)});
    }
    const char *name = Log::LevelName(level);
    const int length = static_cast<int>(message.size());
    if (Shown(s, level, chatter)) {
        std::fprintf(stderr, "[%s] %.*s\n", name, length, message.data());
    }
    OpenLocked(s);
    if (s.file != nullptr) {
        std::fprintf(s.file, "[%s] %.*s\n", name, length, message.data());
        // Flushed per line so that the last lines before a crash are on disk.
        if (std::fflush(s.file) != 0 || std::ferror(s.file) != 0) {
            if (!s.writeFailed && s.echo) {
                std::fprintf(stderr, "[error] the log file %s cannot be written (%s)\n",
                             s.filePath.c_str(), std::strerror(errno));
            }
            s.writeFailed = true;
            std::clearerr(s.file);
        }
    }
}

void Log::Write(LogLevel level, std::string_view message) {
    WriteLine(level, message, false);
}

void Log::Chatter(LogLevel level, std::string_view message) {
    WriteLine(level, message, true);
}

void Log::SetTerminalLines(TerminalLines lines) {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = lines;
}

bool Log::ShownOnTerminal(LogLevel level, bool chatter) {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return Shown(s, level, chatter);
}

void Log::SetEchoToStderr(bool echo) {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

// Clearing startedFiles is what ends the run's log: the next line finds the path not started and
// renames the file just closed to the previous name.
void Log::CloseFile() {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
    s.fileGeneration = 0;
    s.startedFiles.clear();
}

std::string Log::FilePath() {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return s.filePath;
}

Log::Capture::Capture() {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Log::Capture::~Capture() {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    // Removed by address, so captures may end in any order.
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<LogLine> Log::Capture::lines() const {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return captured;
}

bool Log::Capture::Contains(std::string_view text) const {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return std::any_of(captured.begin(), captured.end(), [&](const LogLine &line) {
        return line.message.find(text) != std::string::npos;
    });
}

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return std::any_of(captured.begin(), captured.end(), [&](const LogLine &line) {
        return line.level == level && line.message.find(text) != std::string::npos;
    });
}

std::size_t Log::Capture::Count(LogLevel level) const {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    return static_cast<std::size_t>(
        std::count_if(captured.begin(), captured.end(),
                      [&](const LogLine &line) { return line.level == level; }));
}

void Log::Capture::Clear() {
    LogState &s = State();
    std::lock_guard lock(s.mutex);
    captured.clear();
}

} // namespace Engine
