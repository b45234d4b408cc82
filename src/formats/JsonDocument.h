// A parsed JSON file (simdjson DOM) that owns its memory; read it through JsonValue.
#pragma once

#include "formats/JsonValue.h"

#include <memory>
#include <string>
#include <string_view>

namespace Marrowbeat {

class JsonDocument final {
public:
    // Parses text; sourceName names the file in errors. Throws FormatError on invalid JSON.
    static JsonDocument Parse(std::string_view text, const std::string &sourceName = "<json>");
    // Reads and parses a file; a missing file throws FormatError as well.
    static JsonDocument Load(const std::string &path);

    JsonValue root() const;

private:
    JsonDocument() = default;
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element root_;
    std::shared_ptr<const JsonSource> source_;
};

} // namespace Marrowbeat
