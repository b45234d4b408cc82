// Runs one disabled helper test of this same test program in a fresh process and waits for it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace MbTest {

// A fresh process rather than fork(): a forked copy of a test program that has worker threads
// can deadlock on locks those threads held. Returns the raw wait status, or -1 if the program
// could not be started.
inline int RunHelperTest(const std::string &fullTestName,
                         const std::vector<std::pair<std::string, std::string>> &env) {
    std::vector<std::string> envStrings;
    for (char **e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    for (const auto &[name, value] : env) {
        envStrings.push_back(name + "=" + value);
    }
    std::vector<char *> envp;
    for (std::string &s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + fullTestName;
    std::string alsoDisabled = "--gtest_also_run_disabled_tests";
    char *argv[] = {program.data(), filter.data(), alsoDisabled.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return status;
}

} // namespace MbTest
