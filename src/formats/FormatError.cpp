/*
 * Puts the message together in three shapes and keeps its parts for the accessors. Each
 * constructor gives the finished text to std::runtime_error first; the base is initialised before
 * the members, so source and detail are still whole when the message reads them and are moved
 * afterwards.
 */
#include "formats/FormatError.h"

namespace Marrowbeat {

FormatError::FormatError(std::string source, std::size_t offset, std::string detail)
    : std::runtime_error(source + ": at byte " + std::to_string(offset) + ": " + detail),
      source_(std::move(source)), offset_(offset), detail_(std::move(detail)) {}

FormatError::FormatError(std::string source, std::size_t offset, std::size_t line,
                         std::size_t column, std::string detail)
    : std::runtime_error(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                         detail),
      source_(std::move(source)), offset_(offset), line_(line), column_(column),
      detail_(std::move(detail)) {}

FormatError::FormatError(WholeFile, std::string source, std::string detail)
    : std::runtime_error(source + ": " + detail), source_(std::move(source)),
      detail_(std::move(detail)) {}

FormatError FormatError::OfFile(std::string source, std::string detail) {
    return FormatError(WholeFile{}, std::move(source), std::move(detail));
}

FormatError FormatError::InText(std::string source, std::string_view text, std::size_t offset,
                                std::string detail) {
    if (offset > text.size()) {
        offset = text.size();
    }
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return FormatError(std::move(source), offset, line, column, std::move(detail));
}

} // namespace Marrowbeat
