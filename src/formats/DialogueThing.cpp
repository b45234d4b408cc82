/*
 * Converts a list of dialogue lines to and from JSON, held in a "dialogues" array inside a root
 * object. FromJson hands each array item to LineFrom, and ToJson writes the same four keys back.
 * Load and Save wrap these two with TextFile.
 */
#include "formats/DialogueThing.h"

#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/TextFile.h"

namespace Marrowbeat {
namespace {

bool Absent(const JsonValue &v) {
    return v.IsMissing() || v.IsNull();
}

// A null item gives a line of defaults instead of being skipped, so later lines keep their
// positions.
Dialogue LineFrom(const JsonValue &v) {
    Dialogue line;
    if (Absent(v)) {
        return line;
    }
    v.RequireObject();
    if (const JsonValue c = v["character"]; !Absent(c)) {
        line.character = c.RequireString();
    }
    if (const JsonValue r = v["isRight"]; !Absent(r)) {
        line.isRight = r.RequireBool();
    }
    if (const JsonValue a = v["altAnim"]; !Absent(a)) {
        line.altAnim = a.RequireBool();
    }
    // ToJson writes this same spelling. If only one side changed, saved text would be ignored on
    // loading and the field left at its default.
    if (const JsonValue s = v["sentece"]; !Absent(s)) {
        line.sentece = s.RequireString();
    }
    return line;
}

} // namespace

DialogueThing DialogueThing::FromJson(std::string_view text, const std::string &sourceName) {
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    const JsonValue root = doc.root();
    DialogueThing thing;
    // A null root, like a missing or null array below, gives a thing with no lines read.
    if (root.IsNull()) {
        return thing;
    }
    root.RequireObject();
    const JsonValue lines = root["dialogues"];
    if (Absent(lines)) {
        return thing;
    }
    lines.RequireArray();
    for (const JsonValue &item : lines.Items()) {
        thing.dialogues.push_back(LineFrom(item));
    }
    return thing;
}

DialogueThing DialogueThing::Load(const std::string &path) {
    // The path doubles as the source name given to the parser.
    return FromJson(TextFile::Read(path), path);
}

std::string DialogueThing::ToJson() const {
    JsonWriter w;
    w.StartObject().Key("dialogues").StartArray();
    for (const Dialogue &line : dialogues) {
        w.StartObject();
        w.Key("character").String(line.character);
        w.Key("isRight").Bool(line.isRight);
        w.Key("altAnim").Bool(line.altAnim);
        w.Key("sentece").String(line.sentece);
        w.EndObject();
    }
    w.EndArray().EndObject();
    return w.str();
}

void DialogueThing::Save(const std::string &path) const {
    TextFile::WriteAtomic(path, ToJson());
}

} // namespace Marrowbeat
