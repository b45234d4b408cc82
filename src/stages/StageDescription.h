// A built-in stage scene's description: its Level plus the singers, songs and script it holds.
#pragma once

#include "stages/Level.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// What a built-in stage says about a piece beyond the Level fields.
struct StagePieceExtras {
    std::string name = "No Name Sad";
    bool active = true;
    std::string controller;   // animator controller beside the stage, or empty
    bool reactOnBeat = false; // a ReactOnBeat plays `reactState` every `reactBeatnumber` beats
    std::string reactState;
    int reactBeatnumber = 4;
    std::string sound; // assets-relative clip held by the piece's audio source, or empty
};

struct StageCharacterEntry {
    std::string name;
    std::string path; // assets-relative character folder
};

// Another look of a singer that a stage script swaps in.
struct StageExtraSinger {
    std::string name;
    std::string role; // "bf" or "gf"
    std::string character;
    SerializableVector2 position;
    int sortingOrder = 0;
    bool active = true;
};

struct StageDescription {
    Level level;
    std::vector<StagePieceExtras> pieces; // parallel to level.levelObjects
    int week = 0;
    std::string weekName;
    std::string bf; // assets-relative character folders of the three singers
    std::string gf;
    std::string enemy;
    std::vector<StageCharacterEntry> characters;
    std::vector<std::string> easy, normal, hard; // assets-relative chart paths per song
    std::vector<std::string> instsWeek, voicesWeek;
    std::vector<std::string> cutVideo;
    std::vector<StageExtraSinger> extraSingers;
    // The script's name under "name", and its fields (object names) under their own keys.
    std::map<std::string, std::string> script;
    bool hasGfCaracter = false;
    std::string gfNewEnemyAnimation; // object whose animator plays "accedeDial"
    std::string gfNBfEnemyAnimation; // object whose animator plays "Bf-Peace"

    std::string ScriptName() const;
    // The object name a script field points at, or empty.
    std::string ScriptField(const std::string &key) const;

    // Same leniency as Level: missing keys keep their defaults, wrong types throw FormatError.
    static StageDescription FromJson(std::string_view text,
                                     const std::string &sourceName = "stage.json");
    static StageDescription Load(const std::string &path);
};

} // namespace Marrowbeat
