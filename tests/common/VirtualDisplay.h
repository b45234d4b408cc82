// A virtual X display (Xvfb) for the tests that open real windows: started on a free display
// number that Xvfb picks itself, stopped with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace MbTest {

class VirtualDisplay final {
public:
    // Where the Xvfb program is, or empty when it is not installed.
    static std::string Program() {
        for (const char *path : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"}) {
            if (::access(path, X_OK) == 0) {
                return path;
            }
        }
        return {};
    }

    explicit VirtualDisplay(const std::string &screen = "1280x800x24") {
        std::string program = Program();
        if (program.empty()) {
            error_ = "Xvfb is not installed";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end is closed first: in a program with no other files open it is
        // descriptor 3 itself, and closing it after the dup2 would close the write end.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {program, "-displayfd", "3",   "-screen", "0",
                                         screen,  "-nolisten",  "tcp", "-noreset"};
        std::vector<char *> argv;
        for (auto &a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            ::close(fds[0]);
            error_ = "Xvfb did not start";
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) {
                break;
            }
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not report a display";
            Stop();
            return;
        }
        name_ = ":" + number;
    }

    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool ok() const { return !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string &name() const { return name_; }
    const std::string &error() const { return error_; }

private:
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = 0;
        }
    }

    pid_t pid_ = 0;
    std::string name_;
    std::string error_;
};

} // namespace MbTest
