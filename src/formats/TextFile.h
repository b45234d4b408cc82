// Whole-file reading and replacing for the format readers and writers, without the engine.
#pragma once

#include <string>
#include <string_view>

namespace Marrowbeat {

class TextFile final {
public:
    // The whole file as bytes; throws FormatError when it is missing or cannot be read.
    static std::string Read(const std::string &path);
    // True when path names an existing regular file.
    static bool Exists(const std::string &path);
    // Replaces the file in one step through AtomicFile::Write (crash- and race-safe).
    // Throws FormatError when it cannot be written.
    static void WriteAtomic(const std::string &path, std::string_view bytes);
};

} // namespace Marrowbeat
