// Runs the game binary as a child process for end-to-end tests and waits for it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <string>
#include <vector>

extern char **environ;

namespace MbTest {

// Starts `args[0]` with `args`, standard output discarded and standard error written to
// `stderrPath` (the game's log lines). Returns the exit code, or -1 when the program could
// not be started or did not exit normally.
inline int RunGameProcess(std::vector<std::string> args, const std::string &stderrPath,
                          const std::string &stdoutPath, std::vector<std::string> *env,
                          int timeoutSeconds = 0);

inline int RunGameProcess(std::vector<std::string> args, const std::string &stderrPath) {
    return RunGameProcess(std::move(args), stderrPath, "/dev/null", nullptr);
}

// As above, standard output written to `stdoutPath`, and with `env` (NAME=VALUE entries) as
// the whole environment when it is given. With a timeout, a run that has not ended after
// that many seconds is killed (and -1 returned): for runs that must end at once.
inline int RunGameProcess(std::vector<std::string> args, const std::string &stderrPath,
                          const std::string &stdoutPath, std::vector<std::string> *env,
                          int timeoutSeconds) {
    std::vector<char *> envp;
    if (env != nullptr) {
        for (auto &e : *env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
    }
    std::vector<char *> argv;
    for (auto &a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int exitCode = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                    env != nullptr ? envp.data() : environ) == 0) {
        int status = 0;
        pid_t done = 0;
        if (timeoutSeconds > 0) {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
            while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (done == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                done = -1;
            }
        } else {
            done = waitpid(pid, &status, 0);
        }
        if (done == pid && WIFEXITED(status)) {
            exitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return exitCode;
}

// Input-script lines that press a key at `ms` on the engine clock and let it go 50 ms later.
inline std::string KeyTap(long long ms, const std::string &key) {
    return std::to_string(ms) + " key down " + key + "\n" + std::to_string(ms + 50) + " key up " +
           key + "\n";
}

} // namespace MbTest
