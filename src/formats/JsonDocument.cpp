/*
 * Turns JSON text into a simdjson tree and hands out its root as a JsonValue. The tree lives in
 * the parser, so values must not be read after their document is gone.
 */
#include "formats/JsonDocument.h"

#include "formats/FormatError.h"
#include "formats/TextFile.h"

namespace Marrowbeat {

JsonDocument JsonDocument::Parse(std::string_view text, const std::string &sourceName) {
    JsonDocument doc;
    // On the heap so that its address survives a move of the document, since elements point into
    // it.
    doc.parser_ = std::make_unique<simdjson::dom::parser>();
    doc.source_ = std::make_shared<const std::string>(sourceName);
    simdjson::padded_string padded(text);
    auto error = doc.parser_->parse(padded).get(doc.root_);
    if (error) {
        throw FormatError(sourceName, 0,
                          std::string("invalid JSON: ") + simdjson::error_message(error));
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
