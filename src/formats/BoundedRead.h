// The one way the game, mbtool and the tools read a file whole: a regular file, a pipe, a
// device or standard input, held to a limit. Past the limit it stops and refuses, having read
// at most one byte more than the limit (a regular file's size is looked at first), so no
// file, however large or endless, can make a reader take all memory or time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

class BoundedRead final {
public:
    BoundedRead() = delete;

    // Texts (charts, stages, mod files, scripts, settings); images and sounds; the small
    // records (character and statistics files, replays), which are kilobytes in use.
    static constexpr std::size_t kTextLimit = std::size_t{64} << 20;
    static constexpr std::size_t kBinaryLimit = std::size_t{256} << 20;
    static constexpr std::size_t kRecordLimit = std::size_t{16} << 20;

    // The whole of the file at path, or nothing with "<path>: <why>" in *error.
    static std::optional<std::string> Text(const std::string &path, std::string *error,
                                           std::size_t maxBytes = kTextLimit);
    static std::optional<std::vector<std::uint8_t>>
    Bytes(const std::string &path, std::string *error, std::size_t maxBytes = kBinaryLimit);
    // The whole of a stream (standard input), named `name` in *error.
    static std::optional<std::string> Stream(std::istream &in, const std::string &name,
                                             std::string *error, std::size_t maxBytes);

    // "larger than the 64 MiB this file may have": the refusal's words.
    static std::string TooLargeText(std::size_t maxBytes);
};

} // namespace Marrowbeat
