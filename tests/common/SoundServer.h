// A PulseAudio sound server of a test's own, with a null sink ("nul") and no sound card:
// started in a fresh runtime folder (which the process's clients then find through
// XDG_RUNTIME_DIR), stopped with the object. Record() captures what the sink plays from
// its monitor with parec, as mono 16-bit samples at 48 kHz; ReportedLatencyMs() asks it with
// pactl what it holds of this process's stream.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace MbTest {

class SoundServer final {
public:
    static bool Installed() {
        return ::access("/usr/bin/pulseaudio", X_OK) == 0 &&
               ::access("/usr/bin/parec", X_OK) == 0 && ::access("/usr/bin/pactl", X_OK) == 0;
    }

    SoundServer() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mb-pulse-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "no runtime folder";
            return;
        }
        dir_ = pattern;
        if (const char *old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntime_ = old;
        if (const char *old = std::getenv("HOME"))
            oldHome_ = old;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // The server keeps its cookie and state under HOME.
        ::setenv("HOME", dir_.c_str(), 1);
        server_ = Spawn({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                         "--log-target=stderr", "-L", "module-native-protocol-unix", "-L",
                         "module-null-sink sink_name=nul rate=48000 channels=2"},
                        dir_ + "/server.log");
        // Ready once its socket is there (a few hundred ms; 10 s at most).
        const std::string socket = dir_ + "/pulse/native";
        for (int i = 0; i < 1000 && ::access(socket.c_str(), F_OK) != 0 && Alive(server_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::access(socket.c_str(), F_OK) != 0) {
            error_ = "pulseaudio did not start: " + Read(dir_ + "/server.log");
            Stop(server_, SIGKILL);
        }
    }
    ~SoundServer() {
        StopRecording();
        Stop(server_, SIGTERM);
        if (oldRuntime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        if (!oldHome_.empty())
            ::setenv("HOME", oldHome_.c_str(), 1);
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    SoundServer(const SoundServer &) = delete;
    SoundServer &operator=(const SoundServer &) = delete;

    bool ok() const { return server_ > 0 && error_.empty(); }
    const std::string &error() const { return error_; }

    // Starts recording the sink's monitor; returns once the recording has begun.
    bool Record() {
        recording_ = dir_ + "/monitor.raw";
        recorder_ = Spawn({"/usr/bin/parec", "-d", "nul.monitor", "--raw", "--format=s16le",
                           "--rate=48000", "--channels=1", "--latency-msec=5"},
                          dir_ + "/parec.log", recording_);
        for (int i = 0; i < 1000 && Alive(recorder_); ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(recording_, ec) > 0 && !ec)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Stops the recording and returns its samples (-1 .. 1).
    std::vector<float> StopRecording() {
        std::vector<float> out;
        if (recorder_ <= 0)
            return out;
        Stop(recorder_, SIGINT);
        std::ifstream in(recording_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                (static_cast<uint8_t>(bytes[i + 1]) << 8));
            out.push_back(static_cast<float>(v) / 32768.0f);
        }
        return out;
    }
    // What the server says of this process's playback stream, asked with pactl (a client
    // of its own): its buffer plus its sink's latency, in ms; nothing when pactl fails or
    // the stream is not listed.
    std::optional<double> ReportedLatencyMs() const {
        FILE *out = ::popen("LC_ALL=C /usr/bin/pactl list sink-inputs 2>/dev/null", "r");
        if (out == nullptr)
            return std::nullopt;
        std::string text;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
            text.append(chunk, n);
        ::pclose(out);
        // One block per stream, from "Sink Input #"; ours has our process id.
        const std::string pid = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
        for (size_t at = text.find("Sink Input #"); at != std::string::npos;) {
            const size_t next = text.find("Sink Input #", at + 1);
            const std::string block = text.substr(at, next == std::string::npos ? next : next - at);
            at = next;
            if (block.find(pid) == std::string::npos)
                continue;
            const auto usec = [&block](const char *label) -> std::optional<double> {
                const size_t p = block.find(label);
                if (p == std::string::npos)
                    return std::nullopt;
                return std::atof(block.c_str() + p + std::strlen(label));
            };
            const auto buffer = usec("Buffer Latency: ");
            const auto sink = usec("Sink Latency: ");
            if (buffer && sink)
                return (*buffer + *sink) / 1000.0;
        }
        return std::nullopt;
    }

    // The server dies (as a crashed one would).
    void Kill() { Stop(server_, SIGKILL); }

private:
    static pid_t Spawn(std::vector<std::string> args, const std::string &log,
                       const std::string &out = "/dev/null") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    static bool Alive(pid_t pid) {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
    }
    static void Stop(pid_t &pid, int signal) {
        if (pid <= 0)
            return;
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }
    static std::string Read(const std::string &path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::string dir_;
    std::string oldRuntime_;
    std::string oldHome_;
    std::string error_;
    std::string recording_;
    pid_t server_ = 0;
    pid_t recorder_ = 0;
};

} // namespace MbTest
