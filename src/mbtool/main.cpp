#include "mbtool/MbTool.h"

#include <iostream>

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Marrowbeat::MbTool::Run(args, std::cout, std::cerr);
}
