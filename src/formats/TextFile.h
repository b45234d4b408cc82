// Whole-file reading and replacing for the format readers and writers, without the engine.
#pragma once

#include "formats/BoundedRead.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Marrowbeat {

class TextFile final {
public:
    // Every text the game and mbtool read whole is bounded (charts, stages, mod files).
    static constexpr std::size_t kMaxBytes = BoundedRead::kTextLimit;

    // The whole file as bytes (a pipe or a device too, through BoundedRead); throws
    // FormatError when it is missing, cannot be read or is larger than maxBytes (refused
    // without reading the rest).
    static std::string Read(const std::string &path, std::size_t maxBytes = kMaxBytes);
    // True when path names an existing regular file.
    static bool Exists(const std::string &path);
    // Replaces the file in one step through AtomicFile::Write (crash- and race-safe).
    // Throws FormatError when it cannot be written.
    static void WriteAtomic(const std::string &path, std::string_view bytes);
};

} // namespace Marrowbeat
