// The weeks story mode plays, built-in and from mods, and what starting one writes into the
// global state: one piece of code for the story menu and for marrowbeat --story.
#pragma once

#include "core/Diffuculty.h"
#include "gameplay/BuiltInSongTable.h"

#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

struct ModWeekRef;

struct StoryWeek {
    std::string weekName;
    std::string songsPath; // the global song path while the week plays
    std::vector<std::string> tracks;
    int stage = 0;        // the stage scene a built-in week plays on
    std::string modWeek;  // a mod week's id ("<mod folder>/<week folder>"); empty: built-in
    std::string modTitle; // the mod's title (its folder's name without one)
};

class StoryModeWeeks final {
public:
    StoryModeWeeks() = delete;

    // The built-in weeks come first in the story list; the mod weeks follow in this order.
    static constexpr int kBuiltInWeeks = BuiltInSongTable::kWeeks;

    static StoryWeek FromMod(const ModWeekRef &week);
    // The loaded mods' weeks, in the order the story list shows them.
    static std::vector<StoryWeek> ModWeeks();

    // Why the week cannot be played at this difficulty (0 easy, 1 normal, 2 hard): a mod
    // week with a track that is no song of its mod, or a song without that chart or its
    // instrumental. Nothing for a week that can be played, and for every built-in week.
    static std::optional<std::string> Refusal(const StoryWeek &week, int difficulty);

    // The start of a week at place `listIndex` of the story list: the story flag, the
    // week's songs, the first song (a mod week resumes at its stored song, as a built-in
    // week does in the gameplay), the difficulty, the song path, the stage and the week.
    static void Begin(const StoryWeek &week, int listIndex, Diffuculty difficulty);

    // marrowbeat --story WEEK: a place in the story list (0 to 10 the built-in weeks, 11 on
    // the mod weeks in list order) or a mod week's id MOD/WEEK. Loads the mods when it
    // names a mod week. False with the reason for a week that is not there or cannot be
    // played at this difficulty.
    static bool BeginFromArgument(const std::string &text, Diffuculty difficulty,
                                  std::string &error);
};

} // namespace Marrowbeat
