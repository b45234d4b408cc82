// Shared by the fuzz targets whose parsers read files: the input becomes a file in a
// folder of this process's own, so the real reading path runs too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace MbFuzz {

inline const std::string &Folder() {
    static const std::string folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/mb-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

// Writes the input to Folder()/name and returns the path.
inline std::string WriteInput(const uint8_t *data, size_t size, const std::string &name) {
    std::string path = Folder() + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
    return path;
}

} // namespace MbFuzz
