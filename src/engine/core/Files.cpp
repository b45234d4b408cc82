/*
 * Passes whole-file reads, replacing writes and temporary-file cleanup on to the shared formats
 * helpers and hands their outcome back as text. Reads forward path, error and size limit
 * unchanged, while a write first refuses an empty path and creates the parent folder, then gives
 * the bytes over. The existence checks use the error_code overloads, so a query that fails reads
 * as false instead of throwing.
 */
#include "engine/core/Files.h"

#include "formats/AtomicFile.h"
#include "formats/BoundedRead.h"

#include <filesystem>
#include <system_error>

namespace Engine {

namespace {

std::string Reason(const std::string &path, const std::string &why) {
    return path + ": " + why;
}

} // namespace

std::optional<std::string> ReadFile(const std::string &path, std::string *error,
                                    std::size_t maxBytes) {
    return Marrowbeat::BoundedRead::Text(path, error, maxBytes);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path, std::string *error,
                                                       std::size_t maxBytes) {
    return Marrowbeat::BoundedRead::Bytes(path, error, maxBytes);
}

FileStatus WriteFileAtomic(const std::string &path, std::string_view bytes) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {"cannot write a file with an empty path"};
    }
    fs::path target(path);
    fs::path folder = target.parent_path();
    std::error_code ec;
    // A bare name such as "a.txt" has no parent part, so there is no folder to create.
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return {
                Reason(path, "cannot create the folder " + folder.string() + ": " + ec.message())};
        }
    }
    std::string failed = Marrowbeat::AtomicFile::Write(path, bytes);
    // Write reports by text too: empty means success, as in FileStatus.
    if (!failed.empty()) {
        return {failed};
    }
    return {};
}

std::size_t RemoveLeftoverTemporaryFiles(const std::string &folder) {
    if (folder.empty() || !DirectoryExists(folder)) {
        return 0;
    }
    return Marrowbeat::AtomicFile::RemoveLeftovers(folder, Marrowbeat::AtomicFile::ProcessStart());
}

bool FileExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace Engine
