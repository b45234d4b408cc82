// Where a JSON text breaks, found without recursion: for messages that name line and column,
// and the one nesting limit every JSON reader of the game holds to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

class JsonSyntax final {
public:
    JsonSyntax() = delete;

    // The deepest level a value may stand at, the root being the first: as the DOM parser
    // counts, 1,023 arrays around a number, or 1,024 around nothing.
    static constexpr std::size_t kMaxDepth = 1024;

    struct Problem {
        std::size_t offset = 0; // byte in the text
        std::string what;       // one phrase, without the position
    };

    // The offset of the first value that stands deeper than kMaxDepth (brackets inside
    // strings do not count); nothing when the text nests no deeper. One pass, no recursion.
    static std::optional<std::size_t> TooDeep(std::string_view text);
    // The first place where the text stops being exactly one JSON value (RFC 8259, strings in
    // UTF-8), nesting past kMaxDepth included; nothing when it is one.
    static std::optional<Problem> FirstError(std::string_view text);
    // How Locate compares a key of the text with the one wanted.
    using KeyMatch = bool (*)(std::string_view key, std::string_view wanted);
    enum class Duplicates { FirstWins, LastWins };
    // Where the value at `path` starts in a valid text: each step is a key at an object and
    // an index (in decimal) at an array; as far as the path leads when part of it is missing
    // or does not fit, 0 when the text is not JSON. keyMatch nullptr matches keys exactly.
    static std::size_t Locate(std::string_view text, const std::vector<std::string_view> &path,
                              KeyMatch keyMatch = nullptr,
                              Duplicates duplicates = Duplicates::FirstWins);
    // The phrase for a text nested past kMaxDepth.
    static std::string TooDeepText();
};

} // namespace Marrowbeat
