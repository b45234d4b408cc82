// The error the chart module raises: a kind the caller can test and a message for modders.
#pragma once

#include <stdexcept>
#include <string>

namespace Marrowbeat {

class ChartError final : public std::runtime_error {
public:
    enum class Kind {
        File,             // the file is missing or unreadable
        Json,             // the text is not valid JSON
        Conversion,       // a value does not fit the property's type
        MissingReference, // a record the model needs is absent or null
        OutOfRange,       // an index past the end (short note triple, note not in section)
        NullArgument,     // a note operation was given no note
        NotFound,         // RemoveNote found no matching triple
    };

    ChartError(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace Marrowbeat
