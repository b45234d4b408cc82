// The typed error every file reader raises: which file, where in it, and what was expected.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Marrowbeat {

// Not final: readers may raise narrower kinds of it.
class FormatError : public std::runtime_error {
public:
    // A binary position: "file: at byte 12: expected ...".
    FormatError(std::string source, std::size_t offset, std::string detail);
    // A text position, line and column counted from 1: "file:3:14: expected ...".
    FormatError(std::string source, std::size_t offset, std::size_t line, std::size_t column,
                std::string detail);

    // About the file as a whole (missing, unreadable, too large): "file: detail".
    static FormatError OfFile(std::string source, std::string detail);
    // Builds a text-position error, working out line and column from the byte offset.
    static FormatError InText(std::string source, std::string_view text, std::size_t offset,
                              std::string detail);

    const std::string &source() const { return source_; }
    std::size_t offset() const { return offset_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string &detail() const { return detail_; }

private:
    struct WholeFile {};
    FormatError(WholeFile, std::string source, std::string detail);

    std::string source_;
    std::size_t offset_ = 0;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
    std::string detail_;
};

} // namespace Marrowbeat
