// The hand-written content sources (content/*.json, captions), read once at start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Marrowbeat::Content {

struct TempoChange {
    int section = 0;
    int bpm = 0;
};

struct SongInfo {
    std::string title;
    int week = 0;
    int indexInWeek = 0;
    int bpm = 120;
    int key = 0; // semitones above C
    bool minor = false;
    std::vector<int> progression; // scale degrees 1..7, one per bar
    int groove = 0;
    int sections = 32;
    unsigned long long seed = 1;
    std::string opponent;
    double density = 0.5;
    std::vector<TempoChange> tempoChanges;
};

struct WeekInfo {
    int index = 0;
    std::string scene;
    std::string name;
    std::string opponent;
    std::string script;
    std::vector<std::string> songs;
};

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct CharacterInfo {
    std::string name;
    std::string kind; // "bf", "gf" or "enemy"
    Rgb bone, outfit, accent, eyes;
    std::string hat;
    double height = 1.0;
    double width = 1.0;
    std::string prop;
};

class ContentData final {
public:
    // Throws std::runtime_error naming the file and what is wrong.
    static ContentData Load(const std::filesystem::path &folder);

    std::vector<WeekInfo> weeks;
    std::vector<SongInfo> songs; // in week order
    std::vector<CharacterInfo> characters;
    std::vector<std::string> captions;

    const SongInfo *FindSong(const std::string &title) const;
    const CharacterInfo *FindCharacter(const std::string &name) const;

    static Rgb ParseColour(const std::string &hex);
};

} // namespace Marrowbeat::Content
