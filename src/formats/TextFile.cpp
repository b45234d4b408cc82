/*
 * Turns the error strings that BoundedRead and AtomicFile hand back into FormatError exceptions
 * about the path, so a caller gets a result or a throw.
 */
#include "formats/TextFile.h"

#include "formats/AtomicFile.h"
#include "formats/BoundedRead.h"
#include "formats/FormatError.h"

#include <algorithm>
#include <filesystem>

namespace Marrowbeat {

std::string TextFile::Read(const std::string &path, std::size_t maxBytes) {
    std::string error;
    std::optional<std::string> text = BoundedRead::Text(path, &error, maxBytes);
    if (!text) {
        // Cuts path.size() + 2 characters off the front, as OfFile gets the path separately; the
        // min keeps substr from throwing std::out_of_range on a shorter message.
        throw FormatError::OfFile(path, error.substr(std::min(error.size(), path.size() + 2)));
    }
    return std::move(*text);
}

bool TextFile::Exists(const std::string &path) {
    // With an error_code, a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void TextFile::WriteAtomic(const std::string &path, std::string_view bytes) {
    std::string failed = AtomicFile::Write(path, bytes);
    if (!failed.empty()) {
        throw FormatError::OfFile(path, failed.substr(failed.find(": ") + 2));
    }
}

} // namespace Marrowbeat
