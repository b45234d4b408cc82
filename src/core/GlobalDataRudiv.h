// Process-wide game state carried between scenes and songs: the chosen song, week, stage
// and difficulty, story-mode progress, mods and their characters, plus the small file
// readers (legacy song text, MS-NRBF records, XML atlases) and the two scene moves.
#pragma once

#include "core/Diffuculty.h"
#include "core/ZibCharacter.h"
#include "engine/core/Files.h"
#include "engine/log/Log.h"
#include "formats/FormatError.h"
#include "formats/NrbfReader.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Marrowbeat {

struct Mod;

class GlobalDataRudiv final {
public:
    GlobalDataRudiv() = delete;

    static std::string songNameToLoad; // "DefaultSusName"
    static int32_t selectedStage;      // index into stages
    static bool ghostTapping;
    static bool overrideStage;
    static bool hasLoadedMods;
    static const std::array<std::string, 11> stages; // the built-in stage scenes, by week
    static std::string songPath;                     // working folder + "/data/Songs/"
    static std::vector<std::shared_ptr<Mod>> mods;
    static std::vector<ZibCharacter> customCharacters;
    static Diffuculty selectedDifficulty;
    static bool isStoryMode;
    static std::optional<std::vector<std::string>> weekSongs; // not set outside story mode
    static int32_t currentWeekSong;
    static int32_t selectedWeek;
    static int32_t weekScore;
    static int32_t weekDead;
    // The mod week story mode plays ("<mod folder>/<week folder>"), empty for a built-in
    // week: a mod week's progress and score are kept under its id, not its place in the list.
    static std::string storyModWeek;

    // The settings keys of story-mode progress: the week's accumulated score and the
    // song a week resumes at.
    static std::string WeekScoreKey(int32_t week) { return "slectedWeek" + std::to_string(week); }
    static std::string LiveModKey(int32_t stage) { return "liveMod" + std::to_string(stage); }
    static std::string ModWeekScoreKey(const std::string &modWeek) {
        return "slectedWeek:" + modWeek;
    }
    static std::string ModWeekResumeKey(const std::string &modWeek) { return "liveMod:" + modWeek; }

    // After a story-mode song: adds weekScore to the week's stored score, then either
    // reloads the gameplay scene with the week's next song or, after the last one, moves
    // on to the next week and returns to the menu.
    static void LoadNextStoryModeSong();
    static void GoToMainMenu();

    // Legacy song file path: persistent data + "/" + songName + ".json" when no song is
    // chosen, else persistent data + "/" + songNameToLoad.
    static std::string GetFilePath(const std::string &songName);
    // The text of that file, or "" (logged) when it is missing or names a place outside
    // the persistent data folder. A failure while reading propagates.
    static std::string ReadShit(const std::string &songName);

    // One record of type T from an MS-NRBF file (T::FromNrbf(graph, source)). Nothing, and
    // no log line, for a blank path; nothing with "File not found" for a missing file. A
    // stream that is not valid, or whose root is not a T, throws FormatError.
    template <class T> static std::optional<T> LoadFile(const std::string &_destination);

    // One record of type T from an XML file (T::Load(path)); every failure is logged as
    // "Exception importing xml file: " with its type and message, and gives nothing.
    template <class T> static std::optional<T> ImportXml(const std::string &path);

private:
    static bool IsBlank(const std::string &s);
    static std::string DescribeException(const std::exception &e);
};

template <class T> std::optional<T> GlobalDataRudiv::LoadFile(const std::string &_destination) {
    if (IsBlank(_destination)) {
        return std::nullopt;
    }
    if (!Engine::FileExists(_destination)) {
        Engine::Log::Error("File not found");
        return std::nullopt;
    }
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes = Engine::ReadFileBytes(_destination, &error);
    if (!bytes) {
        throw FormatError(_destination, 0, error);
    }
    NrbfGraph graph = NrbfReader::Read(*bytes, _destination);
    return T::FromNrbf(graph, _destination);
}

template <class T> std::optional<T> GlobalDataRudiv::ImportXml(const std::string &path) {
    try {
        return T::Load(path);
    } catch (const std::exception &e) {
        Engine::Log::Error("Exception importing xml file: " + DescribeException(e));
        return std::nullopt;
    }
}

} // namespace Marrowbeat
