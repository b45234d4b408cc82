// Whole-file reading and crash-safe writing; errors come back as text, never as exceptions.
#pragma once

#include "formats/BoundedRead.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The outcome of a write: empty error text means it worked.
struct FileStatus {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// Every file the game reads whole is bounded, so that no file can make it take all memory.
inline constexpr std::size_t kTextFileLimit = Marrowbeat::BoundedRead::kTextLimit;
inline constexpr std::size_t kBinaryFileLimit = Marrowbeat::BoundedRead::kBinaryLimit;
inline constexpr std::size_t kRecordFileLimit = Marrowbeat::BoundedRead::kRecordLimit;

// The whole file as bytes (a regular file, a pipe or a device), or nothing with the reason
// in *error ("<path>: <why>"); past maxBytes it is refused without reading the rest.
std::optional<std::string> ReadFile(const std::string &path, std::string *error = nullptr,
                                    std::size_t maxBytes = kTextFileLimit);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path,
                                                       std::string *error = nullptr,
                                                       std::size_t maxBytes = kBinaryFileLimit);

// Removes below the data folder the temporary files that interrupted saves of earlier runs
// left behind (only the writer's own names, only files older than this process).
std::size_t RemoveLeftoverTemporaryFiles(const std::string &folder);

// Writes a temporary file beside the target, flushes it to the disk and renames it over the
// target, so that a crash leaves either the old file or the new one, never half of one.
// Missing parent folders are created.
[[nodiscard]] FileStatus WriteFileAtomic(const std::string &path, std::string_view bytes);

bool FileExists(const std::string &path);
bool DirectoryExists(const std::string &path);

} // namespace Engine
