/*
 * Reads and replaces whole files for the format code, and reports each failure it detects as a
 * FormatError that carries the path.
 */
#include "formats/TextFile.h"

#include "formats/AtomicFile.h"
#include "formats/FormatError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Marrowbeat {

std::string TextFile::Read(const std::string &path, std::size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw FormatError(path, 0, "file not found");
    }
    auto tooLarge = [&] {
        // The shift turns bytes into whole MiB: the default of 64 << 20 prints as 64.
        return FormatError(path, 0,
                           "larger than the " + std::to_string(maxBytes >> 20) +
                               " MiB this file may have");
    };
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A failed size query is let through here, because the read loop below applies the same limit
    // to the bytes it really gets.
    if (!ec && size > maxBytes) {
        throw tooLarge();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FormatError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    // Read in pieces so that a file growing while it is read is held to the limit too.
    std::string text;
    char chunk[1 << 16];
    // A short last piece makes read() fail while gcount() still holds its length. A file of 70,000
    // bytes gives 65,536, then 4,464 through the second test, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            throw tooLarge();
        }
    }
    // Reaching the end sets the fail bit too, so bad() is what tells a real read error from a
    // normal end.
    if (in.bad()) {
        throw FormatError(path, 0, "read error");
    }
    return text;
}

bool TextFile::Exists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void TextFile::WriteAtomic(const std::string &path, std::string_view bytes) {
    std::string failed = AtomicFile::Write(path, bytes);
    // An empty string from AtomicFile::Write means success.
    if (!failed.empty()) {
        throw FormatError(path, 0, failed.substr(failed.find(": ") + 2));
    }
}

} // namespace Marrowbeat
