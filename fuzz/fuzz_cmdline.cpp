// Fuzz target: the command line, arguments separated by NUL bytes in the input.
#include "engine/app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The initialiser of a static runs once per process, so the options are added for the first
    // input only and serve all later ones.
    static const bool registered = [] {
        Engine::CommandLine::AddOption("--headless", false, "no window");
        Engine::CommandLine::AddOption("--frames", true, "N frames");
        Engine::CommandLine::AddOption("--screenshot-at", true, "SECONDS:FILE");
        Engine::CommandLine::AddOption("--play", true, "TITLE");
        return true;
    }();
    (void)registered;
    std::vector<std::string> args = {"marrowbeat"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    // No NUL follows the last argument, so it is added here: "a", NUL, "b" gives two arguments,
    // and empty input gives one empty argument.
    args.push_back(current);
    std::string error;
    if (Engine::CommandLine::Parse(args, error)) {
        for (const std::string &v : Engine::CommandLine::Values("--screenshot-at")) {
            (void)v;
        }
        (void)Engine::CommandLine::positional().size();
    }
    // Parsed values outlive this call, so they are cleared even after a refusal, or one input
    // could affect the next.
    Engine::CommandLine::ClearValues();
    return 0;
}
