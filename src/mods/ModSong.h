// A mod's song played through the normal gameplay: its own charts and audio, the chart's
// opponent, on the last built-in stage or on the mod stage its stage.txt names.
#pragma once

#include "mods/ModFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

struct Mod;
class StageSettings;

// What a song folder's optional stage.txt says: a stage name (empty when there is none), or
// the problem with the file.
struct ModSongStage {
    std::string name;
    std::optional<ModProblem> problem;
};

// One song of one loaded mod.
struct ModSongRef {
    std::shared_ptr<Mod> mod;
    std::string name;
    std::string folder; // <mod>/Songs/<name>
};

class ModSong final {
public:
    ModSong() = delete;

    // The chart file of a difficulty (0 easy, 1 normal, 2 hard) in a song folder.
    static const char *ChartFile(int difficulty);

    // stage.txt of a song folder: its first line, trimmed.
    static ModSongStage ReadStageName(const ModFolder &mod, const std::string &songFolder);

    // The folder freeplay hands to the gameplay as the song path of a mod song:
    // <mod>/Songs/ (so that song path + song name is the song's folder).
    static std::string SongsPath(const Mod &mod);

    // The mod song named by the global song path and song name, when a loaded mod has it.
    static std::optional<ModSongRef> Find(const std::string &songPath, const std::string &name);
    // The first loaded mod that has a song of this name.
    static std::optional<ModSongRef> FindByName(const std::string &name);

    // Every reason the song cannot be played at this difficulty (no chart for it, a chart
    // that cannot be read, no Inst.ogg, an Inst.ogg or Voices.ogg that leads outside the
    // mod), each with its file; empty when it can. The game refuses the song for the first
    // (Refusal); mbtool mod-check lists them all.
    static std::vector<ModProblem> Problems(const ModSongRef &song, int difficulty);
    // The first of Problems, or nothing when the song can be played.
    static std::optional<std::string> Refusal(const ModSongRef &song, int difficulty);

    // Gameplay scene build: when the song about to start is a mod song (the chosen freeplay
    // song is one, or story mode plays a mod week), starts decoding on worker threads what
    // its start needs, as a built-in song's stage does (the built-in stage it plays on,
    // its clips, the images of the mod stage its stage.txt names), and returns true.
    static bool LoadAhead();
    // Gameplay start: when the chosen freeplay song is a mod song, or story mode plays a
    // mod week (whose song is then the one the week resumes at), chooses the last built-in
    // stage for it and returns true.
    static bool BeginGameplay();
    // Once that stage scene is up: puts the mod song's charts and audio in the stage's
    // lists (as song 0) and, when stage.txt names a mod stage, builds it and moves the
    // singers to its places. False (logged) when the song cannot be played.
    static bool ApplyToStage(StageSettings &stage);
};

} // namespace Marrowbeat
