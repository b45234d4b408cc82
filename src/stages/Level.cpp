/*
 * Converts a Level to and from JSON text. Load reads a file and hands its text to FromJson, which
 * fills a new Level through the small Read helpers; ToJson writes the same keys back. A field that
 * is missing or null keeps the value a new Level has, so a new field must be added to both
 * directions under one key.
 */
#include "stages/Level.h"

#include "formats/FormatError.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/TextFile.h"

namespace Marrowbeat {
namespace {

bool Absent(const JsonValue &v) {
    return v.IsMissing() || v.IsNull();
}

// Each axis is read by itself: {"x": 3} sets x to 3 and leaves y as it was.
void ReadVector(const JsonValue &v, SerializableVector2 &out) {
    if (Absent(v)) {
        return;
    }
    v.RequireObject();
    if (!Absent(v["x"])) {
        out.x = v["x"].RequireFloat();
    }
    if (!Absent(v["y"])) {
        out.y = v["y"].RequireFloat();
    }
}

void ReadString(const JsonValue &v, std::string &out) {
    if (!Absent(v)) {
        out = v.RequireString();
    }
}

void ReadInt(const JsonValue &v, int32_t &out) {
    if (!Absent(v)) {
        out = v.RequireInt();
    }
}

void ReadBool(const JsonValue &v, bool &out) {
    if (!Absent(v)) {
        out = v.RequireBool();
    }
}

// A null entry in the list is not treated as absent the way a null field is: it goes straight to
// RequireObject.
ExportableLevelObject ReadPiece(const JsonValue &v) {
    v.RequireObject();
    ExportableLevelObject piece;
    ReadVector(v["_position"], piece._position);
    ReadVector(v["_scale"], piece._scale);
    ReadInt(v["layer"], piece.layer);
    ReadInt(v["defID"], piece.defID);
    ReadBool(v["hasAnimation"], piece.hasAnimation);
    ReadString(v["imageName"], piece.imageName);
    return piece;
}

void WriteVector(JsonWriter &w, std::string_view key, const SerializableVector2 &v) {
    w.Key(key).StartObject().Key("x").Float(v.x).Key("y").Float(v.y).EndObject();
}

} // namespace

Level Level::FromJson(std::string_view text, const std::string &sourceName) {
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    const JsonValue root = doc.root();
    root.RequireObject();
    // The helpers overwrite only what the text provides, so this starting value supplies the
    // defaults.
    Level level;
    ReadString(root["levelName"], level.levelName);
    ReadString(root["stagePath"], level.stagePath);
    const JsonValue pieces = root["levelObjects"];
    // Without a list, levelObjects stays as a new Level has it.
    if (!Absent(pieces)) {
        pieces.RequireArray();
        for (const JsonValue &piece : pieces.Items()) {
            level.levelObjects.push_back(ReadPiece(piece));
        }
    }
    ReadVector(root["bfPos"], level.bfPos);
    ReadVector(root["gfPos"], level.gfPos);
    ReadVector(root["enemyPos"], level.enemyPos);
    ReadVector(root["enemyCamPos"], level.enemyCamPos);
    ReadVector(root["bfCamPos"], level.bfCamPos);
    return level;
}

Level Level::Load(const std::string &path) {
    // The path is also passed as the source name for the parser.
    return FromJson(TextFile::Read(path), path);
}

// Every field is written, even one still at its default, so reading the result back doesn't depend
// on the defaults. Pieces keep their list order.
std::string Level::ToJson() const {
    JsonWriter w;
    w.StartObject();
    w.Key("levelName").String(levelName);
    w.Key("stagePath").String(stagePath);
    w.Key("levelObjects").StartArray();
    for (const ExportableLevelObject &piece : levelObjects) {
        w.StartObject();
        WriteVector(w, "_position", piece._position);
        WriteVector(w, "_scale", piece._scale);
        w.Key("layer").Int(piece.layer);
        w.Key("defID").Int(piece.defID);
        w.Key("hasAnimation").Bool(piece.hasAnimation);
        w.Key("imageName").String(piece.imageName);
        w.EndObject();
    }
    w.EndArray();
    WriteVector(w, "bfPos", bfPos);
    WriteVector(w, "gfPos", gfPos);
    WriteVector(w, "enemyPos", enemyPos);
    WriteVector(w, "enemyCamPos", enemyCamPos);
    WriteVector(w, "bfCamPos", bfCamPos);
    w.EndObject();
    return w.str();
}

} // namespace Marrowbeat
