// Runs one disabled helper test of this same test program in a fresh process and waits for it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char **environ;

#ifndef MB_TEST_EMULATE
#define MB_TEST_EMULATE ""
#endif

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
    // A test program built for another processor runs itself again under the emulator.
    std::vector<std::string> words;
    const std::string emulate = MB_TEST_EMULATE;
    if (!emulate.empty()) {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) {
            return -1;
        }
        words = {emulate, std::string(self, static_cast<size_t>(length))};
    } else {
        words = {"/proc/self/exe"};
    }
    words.push_back("--gtest_filter=" + fullTestName);
    words.push_back("--gtest_also_run_disabled_tests");
    std::vector<char *> argv;
    for (std::string &word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string program = words.front();
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return status;
}

} // namespace MbTest
