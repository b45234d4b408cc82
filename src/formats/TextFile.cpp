#include "formats/TextFile.h"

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
    std::string temp = path + ".tmp";
    std::FILE *file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        throw FormatError(path, 0, std::string("cannot write the file: ") + std::strerror(errno));
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(temp.c_str());
        throw FormatError(path, 0, "write error");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw FormatError(path, 0, "cannot replace the file: " + ec.message());
    }
}

} // namespace Marrowbeat
