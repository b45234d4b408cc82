// mbcontent: the built-in content generator (work in progress: writes the week table).
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::filesystem::path content, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--content")
            content = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
    }
    if (content.empty() || out.empty()) {
        std::cerr << "usage: mbcontent --content DIR --out DIR\n";
        return 2;
    }
    std::filesystem::create_directories(out);
    std::filesystem::copy_file(content / "weeks.json", out / "weeks.json",
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
