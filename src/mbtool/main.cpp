/*
 * Answers a lone --version itself and passes any other arguments, without the program name, to
 * MbTool::Run, whose result becomes the exit code.
 */
#include "mbtool/MbTool.h"

#include <iostream>

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "mbtool " << MB_VERSION << "\n";
        return Marrowbeat::MbTool::kOk;
    }
    return Marrowbeat::MbTool::Run(args, std::cout, std::cerr);
}
