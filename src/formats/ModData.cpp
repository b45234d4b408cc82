/*
 * Reads metadata JSON into a plain struct and splits week text into lines. FromJson parses the
 * text, insists on an object at the root, then copies the known keys through ReadText, so missing
 * or null keys leave the defaults and wrong types throw.
 */
#include "formats/ModData.h"

#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"

namespace Marrowbeat {
namespace {

// Leaves out untouched when the value is missing or null.
void ReadText(const JsonValue &v, std::string &out) {
    if (!v.IsMissing() && !v.IsNull()) {
        out = v.RequireString();
    }
}

} // namespace

ModData ModData::FromJson(std::string_view text, const std::string &sourceName) {
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    const JsonValue root = doc.root();
    root.RequireObject();
    ModData data;
    ReadText(root["title"], data.title);
    ReadText(root["description"], data.description);
    ReadText(root["homepage"], data.homepage);
    const JsonValue people = root["contributors"];
    if (!people.IsMissing() && !people.IsNull()) {
        people.RequireArray();
        for (const JsonValue &person : people.Items()) {
            person.RequireObject();
            Contributor c;
            ReadText(person["name"], c.name);
            ReadText(person["role"], c.role);
            data.contributors.push_back(std::move(c));
        }
    }
    ReadText(root["mod_version"], data.mod_version);
    return data;
}

std::vector<std::string> SplitWeekLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            // Steps over CR LF as one break: "a\r\nb\n" gives "a" and "b", while "a\n\nb" keeps
            // the empty middle line.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Adds the tail after the last break, if there is one.
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

} // namespace Marrowbeat
