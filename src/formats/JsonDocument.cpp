#include "formats/JsonDocument.h"

#include "formats/FormatError.h"
#include "formats/JsonSyntax.h"
#include "formats/TextFile.h"

namespace Marrowbeat {

JsonDocument JsonDocument::Parse(std::string_view text, const std::string &sourceName) {
    JsonDocument doc;
    doc.parser_ = std::make_unique<simdjson::dom::parser>();
    doc.source_ = std::make_shared<const JsonSource>(JsonSource{sourceName, std::string(text)});
    simdjson::padded_string padded(text);
    auto error = doc.parser_->parse(padded).get(doc.root_);
    if (error) {
        // The parser says what, not where: the place comes from a walk of the text, and its
        // own words stand where the walk finds nothing (a number too large to hold).
        std::size_t offset = 0;
        std::string what = simdjson::error_message(error);
        if (std::optional<JsonSyntax::Problem> problem = JsonSyntax::FirstError(text)) {
            offset = problem->offset;
            what = problem->what;
        }
        throw FormatError::InText(sourceName, text, offset, "invalid JSON: " + what);
    }
    return doc;
}

JsonDocument JsonDocument::Load(const std::string &path) {
    std::string text = TextFile::Read(path);
    return Parse(text, path);
}

JsonValue JsonDocument::root() const {
    return JsonValue(root_, source_, "");
}

} // namespace Marrowbeat
