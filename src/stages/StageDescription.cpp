/*
 * Reads a stage's JSON into a StageDescription. FromJson takes the text twice: Level::FromJson
 * extracts the shared stage fields, then a second parse picks up the singers, songs, script and
 * per-piece extras. The small helpers treat a missing key and an explicit null alike, while a
 * value of the wrong type goes to a Require call and fails the load.
 */
#include "stages/StageDescription.h"

#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/TextFile.h"

namespace Marrowbeat {
namespace {

bool Absent(const JsonValue &v) {
    return v.IsMissing() || v.IsNull();
}

// The fallback stands in for a missing or null value alone; an empty string in the JSON is kept as
// given. A piece with "name": null therefore stays "No Name Sad", while "name": "" becomes empty.
std::string Str(const JsonValue &v, std::string fallback = {}) {
    return Absent(v) ? fallback : v.RequireString();
}

std::vector<std::string> StrList(const JsonValue &v) {
    std::vector<std::string> out;
    if (Absent(v)) {
        return out;
    }
    v.RequireArray();
    for (const JsonValue &item : v.Items()) {
        // A null entry becomes an empty string instead of being dropped, so later entries keep
        // their index: ["a", null, "c"] gives three items with "c" still at 2.
        out.push_back(Absent(item) ? std::string() : item.RequireString());
    }
    return out;
}

SerializableVector2 Vec(const JsonValue &v) {
    SerializableVector2 out;
    if (!Absent(v)) {
        v.RequireObject();
        // The components default separately, so {"x": 3} gives (3, 0).
        out.x = Absent(v["x"]) ? 0.0f : v["x"].RequireFloat();
        out.y = Absent(v["y"]) ? 0.0f : v["y"].RequireFloat();
    }
    return out;
}

} // namespace

std::string StageDescription::ScriptName() const {
    return ScriptField("name");
}

// Uses find instead of the map's operator[], which would insert an empty entry and cannot be
// called on a const map. A field that is absent and one that is set to an empty string look the
// same to the caller.
std::string StageDescription::ScriptField(const std::string &key) const {
    auto it = script.find(key);
    return it == script.end() ? std::string() : it->second;
}

StageDescription StageDescription::FromJson(std::string_view text, const std::string &sourceName) {
    StageDescription d;
    // Runs first because the loop below takes its length from the parsed level objects.
    d.level = Level::FromJson(text, sourceName);
    const JsonDocument doc = JsonDocument::Parse(text, sourceName);
    const JsonValue root = doc.root();

    const JsonValue pieces = root["levelObjects"];
    // Counting by the Level's objects keeps pieces parallel to level.levelObjects: extras i belong
    // to object i, and one entry is pushed even when a piece has no extra keys.
    for (std::size_t i = 0; i < d.level.levelObjects.size(); ++i) {
        const JsonValue p = pieces[i];
        StagePieceExtras extras;
        extras.name = Str(p["name"], extras.name);
        if (!Absent(p["active"])) {
            extras.active = p["active"].RequireBool();
        }
        extras.controller = Str(p["controller"]);
        const JsonValue react = p["reactOnBeat"];
        if (!Absent(react)) {
            react.RequireObject();
            // The object's presence is the switch: an empty {} turns the reaction on with an empty
            // state and the default interval of 4.
            extras.reactOnBeat = true;
            extras.reactState = Str(react["state"]);
            if (!Absent(react["beatnumber"])) {
                extras.reactBeatnumber = react["beatnumber"].RequireInt();
            }
        }
        extras.sound = Str(p["sound"]);
        d.pieces.push_back(std::move(extras));
    }

    if (!Absent(root["week"])) {
        d.week = root["week"].RequireInt();
    }
    d.weekName = Str(root["weekName"]);
    d.bf = Str(root["bf"]);
    d.gf = Str(root["gf"]);
    d.enemy = Str(root["enemy"]);
    const JsonValue characters = root["characters"];
    if (!Absent(characters)) {
        characters.RequireArray();
        for (const JsonValue &c : characters.Items()) {
            // Unlike the string lists, an entry here has to be an object; a null one is not
            // skipped.
            c.RequireObject();
            d.characters.push_back({Str(c["name"]), Str(c["path"])});
        }
    }
    d.easy = StrList(root["easy"]);
    d.normal = StrList(root["normal"]);
    d.hard = StrList(root["hard"]);
    d.instsWeek = StrList(root["instsWeek"]);
    d.voicesWeek = StrList(root["voicesWeek"]);
    d.cutVideo = StrList(root["cutVideo"]);
    const JsonValue extras = root["extraSingers"];
    if (!Absent(extras)) {
        extras.RequireArray();
        for (const JsonValue &e : extras.Items()) {
            e.RequireObject();
            StageExtraSinger s;
            s.name = Str(e["name"]);
            s.role = Str(e["role"]);
            s.character = Str(e["character"]);
            s.position = Vec(e["position"]);
            if (!Absent(e["sortingOrder"])) {
                s.sortingOrder = e["sortingOrder"].RequireInt();
            }
            if (!Absent(e["active"])) {
                s.active = e["active"].RequireBool();
            }
            d.extraSingers.push_back(std::move(s));
        }
    }
    const JsonValue script = root["script"];
    if (!Absent(script)) {
        script.RequireObject();
        for (const auto &[key, value] : script.Members()) {
            // Members that are not strings are passed over without an error, unlike the typed keys
            // elsewhere in this function.
            if (value.IsString()) {
                d.script[key] = value.AsString();
            }
        }
    }
    const JsonValue gfc = root["gfCaracter"];
    if (!Absent(gfc)) {
        gfc.RequireObject();
        // Set by the object's presence, even when both names inside are absent and stay empty.
        d.hasGfCaracter = true;
        d.gfNewEnemyAnimation = Str(gfc["NewEnemyAnimation"]);
        d.gfNBfEnemyAnimation = Str(gfc["NBfEnemyAnimation"]);
    }
    return d;
}

StageDescription StageDescription::Load(const std::string &path) {
    return FromJson(TextFile::Read(path), path);
}

} // namespace Marrowbeat
