/*
 * Holds the state that outlives a scene, moves story mode from one song to the next, and reads
 * legacy song text. LoadNextStoryModeSong banks the score, then either picks the next song and
 * reloads the active scene or closes the week and goes to the menu. The chosen song travels in
 * songNameToLoad, which GetFilePath and ReadShit prefer over their own argument.
 */
#include "core/GlobalDataRudiv.h"

#include "core/Songdata.h"
#include "engine/core/Paths.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"

namespace Marrowbeat {

std::string GlobalDataRudiv::songNameToLoad = "DefaultSusName";
int32_t GlobalDataRudiv::selectedStage = 0;
bool GlobalDataRudiv::ghostTapping = false;
bool GlobalDataRudiv::overrideStage = false;
bool GlobalDataRudiv::hasLoadedMods = false;
const std::array<std::string, 11> GlobalDataRudiv::stages = {
    "weekTutorial", "week1Dady",   "week2Spooky", "week3Rulo",   "week4Mom",   "week5Fennick",
    "week6Brask",   "week7Olgrim", "week8Pummel", "week9Sorrel", "week10tavin"};
// Computed once during static initialisation, so a later change of working folder does not alter
// it.
std::string GlobalDataRudiv::songPath = Engine::Paths::WorkingFolder() + "/data/Songs/";
std::vector<std::shared_ptr<Mod>> GlobalDataRudiv::mods;
std::vector<ZibCharacter> GlobalDataRudiv::customCharacters;
Diffuculty GlobalDataRudiv::selectedDifficulty = Diffuculty::Easy;
bool GlobalDataRudiv::isStoryMode = false;
std::optional<std::vector<std::string>> GlobalDataRudiv::weekSongs;
int32_t GlobalDataRudiv::currentWeekSong = 0;
int32_t GlobalDataRudiv::selectedWeek = 0;
int32_t GlobalDataRudiv::weekScore = 0;
int32_t GlobalDataRudiv::weekDead = 0;
std::string GlobalDataRudiv::storyModWeek;

// Expects weekScore to hold only what was earned since the last call, as it is added to the stored
// total and then cleared.
void GlobalDataRudiv::LoadNextStoryModeSong() {
    // Both keys are worked out before selectedWeek moves on below, so the score goes to the week
    // just played. For a built-in week the score key follows selectedWeek but the resume key
    // follows selectedStage.
    const std::string scoreKey =
        storyModWeek.empty() ? WeekScoreKey(selectedWeek) : ModWeekScoreKey(storyModWeek);
    const std::string resumeKey =
        storyModWeek.empty() ? LiveModKey(selectedStage) : ModWeekResumeKey(storyModWeek);
    // Scores only grow; wrap-free addition in 64 bits, kept within the stored integer.
    int64_t total = static_cast<int64_t>(Engine::SettingsStore::GetInt(scoreKey, 0)) + weekScore;
    // A stored 2147483000 plus 1000 is kept at 2147483647 instead of wrapping to a negative score.
    if (total > INT32_MAX) {
        total = INT32_MAX;
    } else if (total < INT32_MIN) {
        total = INT32_MIN;
    }
    Engine::SettingsStore::SetInt(scoreKey, static_cast<int>(total));
    // Cleared once banked, or the next song would add the same points again.
    weekScore = 0;
    weekDead = 4;
    currentWeekSong = currentWeekSong + 1;

    // Without a week list there is no next song: the week ends here.
    std::size_t weekLength = weekSongs ? weekSongs->size() : 0;
    if (!weekSongs) {
        Engine::Log::Error("LoadNextStoryModeSong called without the week's song list");
    }
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    // In a week of 3 songs, finishing index 2 makes it 3, which ends the week.
    if (currentWeekSong >= 0 && static_cast<std::size_t>(currentWeekSong) < weekLength) {
        // The index stored is that of the song about to start, so a resumed week does not repeat
        // the one just finished.
        Engine::SettingsStore::SetInt(resumeKey, currentWeekSong);
        Engine::SettingsStore::Save();
        songNameToLoad = (*weekSongs)[static_cast<std::size_t>(currentWeekSong)];
        Songdata::ResetThings();
        // Loading the active scene's own build index starts the same scene again, now with the new
        // song name.
        Engine::SceneManager::LoadScene(Engine::SceneManager::GetActiveScene().buildIndex);
    } else {
        // A finished week resumes from its first song.
        Engine::SettingsStore::SetInt(resumeKey, 0);
        Engine::SettingsStore::Save();
        Engine::Log::Info("this currentWeekSong " + std::to_string(0));
        selectedWeek = selectedWeek + 1;
        GoToMainMenu();
    }
    Engine::Log::Info("this currentWeekSong " + std::to_string(currentWeekSong));
}

void GlobalDataRudiv::GoToMainMenu() {
    Engine::SceneManager::LoadScene(0);
}

std::string GlobalDataRudiv::GetFilePath(const std::string &songName) {
    if (songNameToLoad.empty()) {
        return Engine::Paths::PersistentDataPath() + "/" + songName + ".json";
    }
    // The chosen name is used as it stands, so it must carry its own extension, and songName is
    // ignored.
    return Engine::Paths::PersistentDataPath() + "/" + songNameToLoad;
}

std::string GlobalDataRudiv::ReadShit(const std::string &songName) {
    std::string p = GetFilePath(songName);
    Engine::Log::Info("trying to find shit at " + p);
    // Song names come from folders and mod week lists: they may not climb out of the folder.
    const std::string &name = songNameToLoad.empty() ? songName + ".json" : songNameToLoad;
    // The check needs the relative part alone, so `name` repeats the choice GetFilePath makes; the
    // two must be changed together. It comes before any access to the file.
    if (!Engine::Paths::IsSafeRelative(name)) {
        Engine::Log::Error("Song name \"" + name + "\" reaches outside the data folder");
        return "";
    }
    if (!Engine::FileExists(p)) {
        Engine::Log::Error("Shit not found, u sure it even exists?");
        return "";
    }
    std::string error;
    std::optional<std::string> text = Engine::ReadFile(p, &error);
    // The file exists but could not be read, which is thrown, unlike the missing file above that
    // gives an empty string.
    if (!text) {
        throw FormatError(p, 0, error);
    }
    Engine::Log::Info("Loaded shit succesfully, the extracted json is " + *text);
    return *text;
}

// An empty string counts as blank, so LoadFile returns nothing for it without a log line.
bool GlobalDataRudiv::IsBlank(const std::string &s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            return false;
        }
    }
    return true;
}

std::string GlobalDataRudiv::DescribeException(const std::exception &e) {
    // Any exception that is not a FormatError is labelled std::exception, whatever its real type;
    // what() still carries its message.
    const char *type = dynamic_cast<const FormatError *>(&e) != nullptr ? "Marrowbeat::FormatError"
                                                                        : "std::exception";
    return std::string(type) + ": " + e.what();
}

} // namespace Marrowbeat
