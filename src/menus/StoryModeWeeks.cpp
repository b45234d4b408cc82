/*
 * A StoryWeek is built from a loaded mod or from the built-in song table, checked by Refusal and
 * written into GlobalDataRudiv by Begin. An empty modWeek marks a built-in week throughout.
 * BeginFromArgument runs that whole path for a text, while the story menu calls Refusal and Begin
 * itself; Begin makes no check of its own, so a mod week should pass Refusal first.
 */
#include "menus/StoryModeWeeks.h"

#include "core/GlobalDataRudiv.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "gameplay/BuiltInSongTable.h"
#include "mods/Mod.h"
#include "mods/ModLoader.h"
#include "mods/ModOptions.h"
#include "mods/ModSong.h"
#include "mods/ModWeek.h"

#include <cstdlib>

namespace Marrowbeat {

StoryWeek StoryModeWeeks::FromMod(const ModWeekRef &ref) {
    StoryWeek week;
    week.weekName = ref.week().weekName;
    // Refusal later looks up each track under this path, so it must belong to the same mod as the
    // tracks.
    week.songsPath = ModSong::SongsPath(*ref.mod);
    week.tracks = ref.week().tracks;
    week.stage = static_cast<int>(GlobalDataRudiv::stages.size()) - 1;
    week.modWeek = ref.Id();
    week.modTitle = ModLoader::Title(ref.mod->data, ModLoader::FolderName(*ref.mod));
    return week;
}

std::vector<StoryWeek> StoryModeWeeks::ModWeeks() {
    std::vector<StoryWeek> weeks;
    for (const ModWeekRef &ref : ModWeek::All()) {
        weeks.push_back(FromMod(ref));
    }
    return weeks;
}

// Returns the first problem found: the week's own, then those of its tracks in order. The mod week
// is looked up again by its id, since a StoryWeek holds no reference to the mod.
std::optional<std::string> StoryModeWeeks::Refusal(const StoryWeek &week, int difficulty) {
    if (week.modWeek.empty()) {
        return std::nullopt;
    }
    const std::optional<ModWeekRef> ref = ModWeek::Find(week.modWeek);
    if (!ref) {
        return "the mod week " + week.modWeek + " is not loaded";
    }
    if (const std::optional<ModProblem> problem = ModWeek::Refusal(*ref->mod, ref->week())) {
        return problem->file + ": " + problem->reason;
    }
    for (const std::string &track : week.tracks) {
        const std::optional<ModSongRef> song = ModSong::Find(week.songsPath, track);
        if (!song) {
            return "\"" + track + "\" is not a song of the mod";
        }
        if (std::optional<std::string> refusal = ModSong::Refusal(*song, difficulty)) {
            return refusal;
        }
    }
    return std::nullopt;
}

void StoryModeWeeks::Begin(const StoryWeek &week, int listIndex, Diffuculty difficulty) {
    GlobalDataRudiv::isStoryMode = true;
    GlobalDataRudiv::weekSongs = week.tracks;
    GlobalDataRudiv::currentWeekSong = 0;
    GlobalDataRudiv::songNameToLoad = week.tracks.empty() ? std::string() : week.tracks.front();
    GlobalDataRudiv::selectedDifficulty = difficulty;
    GlobalDataRudiv::songPath = week.songsPath;
    GlobalDataRudiv::selectedStage = week.modWeek.empty() ? listIndex : week.stage;
    GlobalDataRudiv::selectedWeek = listIndex;
    // For a built-in week this is empty, which clears the id left by an earlier mod week.
    GlobalDataRudiv::storyModWeek = week.modWeek;
    GlobalDataRudiv::weekDead = 4;
    if (!week.modWeek.empty()) {
        const int resume =
            Engine::SettingsStore::GetInt(GlobalDataRudiv::ModWeekResumeKey(week.modWeek), 0);
        // Only a later song of the week replaces the first one set above. In a week of three
        // tracks a stored 2 starts the third track, while 0 or 3 starts the first.
        if (resume > 0 && resume < static_cast<int>(week.tracks.size())) {
            GlobalDataRudiv::currentWeekSong = resume;
            GlobalDataRudiv::songNameToLoad = week.tracks[static_cast<std::size_t>(resume)];
        }
    }
}

bool StoryModeWeeks::BeginFromArgument(const std::string &text, Diffuculty difficulty,
                                       std::string &error) {
    char *end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be digits to strtol: "3x" stops at the x and "-1" is negative, so
    // neither counts. Empty text needs its own test because end then points at the terminator too.
    const bool isNumber = !text.empty() && *end == '\0' && number >= 0;
    // A built-in week needs no mods, so it starts before they are loaded. Its tracks are gathered
    // in table order.
    if (isNumber && number < kBuiltInWeeks) {
        StoryWeek week;
        for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
            const auto &e = BuiltInSongTable::At(i);
            if (e.week == number) {
                week.tracks.emplace_back(e.title);
            }
        }
        // The built-in weeks' songs folder (the story menu takes it from the week table).
        week.songsPath = "songs/";
        Begin(week, static_cast<int>(number), difficulty);
        return true;
    }
    // Text that is neither a number nor an id with a slash fails here, before the mods are loaded.
    if (!isNumber && text.find('/') == std::string::npos) {
        error = "--story needs a week number (0 to 10, then the mod weeks from 11) or a mod "
                "week MOD/WEEK, got \"" +
                text + "\"";
        return false;
    }
    // ModWeeks lists loaded mods, so loading has to come first.
    ModOptions::LoadModsNow();
    const std::vector<StoryWeek> weeks = ModWeeks();
    int place = -1;
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        // A number counts on from the built-in weeks: with 11 of them, 12 matches index 1.
        if (isNumber ? static_cast<long>(i) + kBuiltInWeeks == number : weeks[i].modWeek == text) {
            place = static_cast<int>(i);
        }
    }
    if (place < 0) {
        std::string known;
        for (std::size_t i = 0; i < weeks.size(); ++i) {
            known +=
                (i == 0 ? "" : ", ") + std::to_string(i + kBuiltInWeeks) + " " + weeks[i].modWeek;
        }
        error = "--story: no week \"" + text +
                "\"; the mod weeks are: " + (known.empty() ? std::string("none") : known);
        return false;
    }
    const StoryWeek &week = weeks[static_cast<std::size_t>(place)];
    if (const std::optional<std::string> refusal = Refusal(week, static_cast<int>(difficulty))) {
        error = "--story: the week " + week.modWeek + " cannot be played: " + *refusal;
        return false;
    }
    // Turns the index among the mod weeks back into a place in the whole story list, as Begin
    // expects.
    Begin(week, place + kBuiltInWeeks, difficulty);
    Engine::Log::Info("story mode: mod week " + week.modWeek + " \"" + week.weekName + "\"");
    return true;
}

} // namespace Marrowbeat
