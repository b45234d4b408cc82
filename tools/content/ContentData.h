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

// One line of a song's dialogue, as "dialogue.json" holds it.
struct DialogueLine {
    std::string character;
    bool isRight = false;
    bool altAnim = false;
    std::string sentece;
};

// A dialogue portrait of the song folder: a singer's head, drawn with a mood.
struct PortraitInfo {
    std::string name;      // the file name without ".png", the key the lines use
    std::string character; // whose head
    double mouth = 0.3;
    bool sweat = false;
};

// The dialogue that opens a song in story mode: lines, portraits and the theme under them.
struct DialogueInfo {
    std::string song;
    std::vector<PortraitInfo> portraits;
    int themeBpm = 96;
    int themeRoot = 57; // MIDI note of the key
    bool themeMinor = false;
    unsigned long long themeSeed = 1;
    std::vector<DialogueLine> lines;
};

class ContentData final {
public:
    // Throws std::runtime_error naming the file and what is wrong.
    static ContentData Load(const std::filesystem::path &folder);

    std::vector<WeekInfo> weeks;
    std::vector<SongInfo> songs; // in week order
    std::vector<CharacterInfo> characters;
    std::vector<std::string> captions;
    std::vector<DialogueInfo> dialogues; // content/dialogues.json

    const SongInfo *FindSong(const std::string &title) const;
    const CharacterInfo *FindCharacter(const std::string &name) const;

    static Rgb ParseColour(const std::string &hex);
};

} // namespace Marrowbeat::Content
