#include "formats/TextFile.h"

#include "formats/AtomicFile.h"
#include "formats/FormatError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Marrowbeat {

std::string TextFile::Read(const std::string &path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw FormatError(path, 0, "file not found");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FormatError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        throw FormatError(path, 0, "read error");
    }
    return std::move(buffer).str();
}

bool TextFile::Exists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void TextFile::WriteAtomic(const std::string &path, std::string_view bytes) {
    std::string failed = AtomicFile::Write(path, bytes);
    if (!failed.empty()) {
        throw FormatError(path, 0, failed.substr(failed.find(": ") + 2));
    }
}

} // namespace Marrowbeat
