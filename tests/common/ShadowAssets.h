// A stand-in for the built-in assets folder for end-to-end tests: symbolic links to the real
// files, except for the few a test replaces (a broken chart, an undecodable instrumental).
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace MbTest {

// Fills `to` with links to everything in `from`; each key of `replaced` (a path relative to
// the folder, "songs/Tutorame/Inst.ogg") becomes a real file holding its value. Folders on
// the way to a replaced file are real folders; everything else is linked as a whole.
inline void ShadowAssets(const std::filesystem::path &from, const std::filesystem::path &to,
                         const std::map<std::string, std::string> &replaced) {
    namespace fs = std::filesystem;
    fs::remove_all(to);
    fs::create_directories(to);
    auto leadsToReplaced = [&](const fs::path &relative) {
        const std::string prefix = relative.generic_string() + "/";
        for (const auto &[path, bytes] : replaced) {
            (void)bytes;
            if (path.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    auto fill = [&](auto &self, const fs::path &relative) -> void {
        for (const auto &entry : fs::directory_iterator(from / relative)) {
            const fs::path name = relative / entry.path().filename();
            if (replaced.count(name.generic_string()) != 0) {
                continue;
            }
            if (entry.is_directory() && leadsToReplaced(name)) {
                fs::create_directories(to / name);
                self(self, name);
            } else {
                fs::create_symlink(entry.path(), to / name);
            }
        }
    };
    fill(fill, fs::path());
    for (const auto &[path, bytes] : replaced) {
        fs::create_directories((to / path).parent_path());
        std::ofstream(to / path, std::ios::binary) << bytes;
    }
}

} // namespace MbTest
