// Registers the gameplay, game-over and development scenes and the options that start a song.
#include "scenes/GameplayScene.h"

#include "core/GlobalDataRudiv.h"
#include "dialogue/SongIntro.h"
#include "engine/app/CommandLine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/SongHooks.h"
#include "hud/Player.h"
#include "menus/MenuMenager.h"
#include "menus/StoryModeWeeks.h"
#include "mods/Mod.h"
#include "mods/ModOptions.h"
#include "mods/ModSong.h"
#include "practice/PracticeOptions.h"
#include "replay/ReplaySession.h"

#include <cstdlib>

namespace Marrowbeat {

void RegisterGameplayScenes() {
    Engine::SceneManager::Register(1, "Gameplay", BuildGameplayScene);
    Engine::SceneManager::Register(2, "GameOver", BuildGameOverScene);
    Engine::SceneManager::Register(14, "Development", BuildDevelopmentScene);
    using Engine::CommandLine;
    CommandLine::AddOption("--play", true, "TITLE: start this song directly, as freeplay would");
    CommandLine::AddOption("--difficulty", true,
                           "easy|normal|hard: the charts --play or --story use (default normal)");
    CommandLine::AddOption("--bot", false,
                           "with --play or --story: the bot plays the song (every song of the "
                           "week)");
    CommandLine::AddOption(
        "--story", true,
        "WEEK: start a week in story mode, as the story menu would: 0-10 the built-in "
        "weeks, 11 on the mod weeks in the story list's order, or MOD/WEEK "
        "(the mod's and the week's folder names)");
    CommandLine::AddOption("--replay", true,
                           "FILE: watch this replay (its song, difficulty and presses)");
    CommandLine::AddOption("--judgement-log", true,
                           "FILE: write every hit, miss, pause and song end to FILE");
    ModOptions::Register();
    PracticeOptions::Register();

    // What the gameplay driver asks of the floors above it.
    SongHooks &hooks = SongHooks::installed();
    hooks.beginModSong = [] { return ModSong::BeginGameplay(); };
    hooks.loadAheadModSong = [] { return ModSong::LoadAhead(); };
    hooks.applyModSong = [](StageSettings &stage) { return ModSong::ApplyToStage(stage); };
    hooks.intro = [](LoadSong &song) { SongIntro::Begin(song); };
    // Free play comes back to its own panel, whether the song was started from it or from
    // the command line.
    hooks.backToFreeplay = [] { MenuMenager::isStartMenuActive = true; };
}

namespace {
// The match is exact, so "Hard" is refused. On false the output keeps its old value, which lets
// callers set a default first.
bool ParseDifficulty(const std::string &text, Diffuculty &out) {
    if (text == "easy") {
        out = Diffuculty::Easy;
    } else if (text == "normal") {
        out = Diffuculty::Normal;
    } else if (text == "hard") {
        out = Diffuculty::Hard;
    } else {
        return false;
    }
    return true;
}

// Set when the command line starts a song and used up by the first gameplay scene that is built.
bool pendingPlaySettings = false;
// --story WEEK --bot: the bot plays every song of the week, not only the first (the end of
// a song clears the bot flag). Dropped once the menu is back.
bool botForTheWeek = false;
// The id of the scene listener that ends the week's bot play, or -1 while none has been added.
int menuListener = -1;

// The built-in titles, then those of the loaded mods, for the refusal of an unknown title.
std::string SongTitles() {
    std::string titles;
    for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
        // The first title gets no comma, giving "A, B, C". The mod titles below put a comma in
        // front each time, which relies on the built-in table not being empty.
        titles += (i == 0 ? "" : ", ") + std::string(BuiltInSongTable::At(i).title);
    }
    for (const auto &mod : GlobalDataRudiv::mods) {
        if (mod == nullptr) {
            continue;
        }
        for (const std::string &song : mod->songNames) {
            titles += ", " + song;
        }
    }
    return titles;
}
} // namespace

bool ApplyGameplayStartOptions(std::string &startScene, std::string &error) {
    using Engine::CommandLine;
    if (!ModOptions::Apply(error) || !PracticeOptions::Apply(error)) {
        return false;
    }
    if (CommandLine::Has("--judgement-log")) {
        const std::string path = CommandLine::Value("--judgement-log");
        if (!JudgementLog::Open(path)) {
            error = "--judgement-log: cannot write \"" + path + "\"";
            return false;
        }
    }
    Diffuculty difficulty = Diffuculty::Normal;
    if (CommandLine::Has("--difficulty") &&
        !ParseDifficulty(CommandLine::Value("--difficulty"), difficulty)) {
        error = "--difficulty needs easy, normal or hard, got \"" +
                CommandLine::Value("--difficulty") + "\"";
        return false;
    }
    if (CommandLine::Has("--play") && CommandLine::Has("--story")) {
        error = "--play and --story cannot be used together";
        return false;
    }
    const bool replay = CommandLine::Has("--replay");
    // Said rather than ignored: they change only a song that --play or --story starts.
    for (const char *option : {"--bot", "--difficulty"}) {
        if (CommandLine::Has(option) && !replay && !CommandLine::Has("--play") &&
            !CommandLine::Has("--story")) {
            error = std::string(option) + " does nothing without --play TITLE or --story WEEK";
            return false;
        }
    }
    if (replay && (CommandLine::Has("--play") || CommandLine::Has("--story") ||
                   CommandLine::Has("--bot") || CommandLine::Has("--difficulty"))) {
        error = "--replay names its own song and difficulty: it cannot be used with --play, "
                "--story, --difficulty or --bot";
        return false;
    }
    if (replay) {
        if (!ReplaySession::LoadForWatching(CommandLine::Value("--replay"), error)) {
            error = "--replay: " + error;
            return false;
        }
        ReplaySession::SetFromCommandLine(true);
        ParseDifficulty(ReplaySession::watched().difficulty, difficulty);
    }
    if (CommandLine::Has("--play") || replay) {
        const std::string title =
            replay ? ReplaySession::watched().song : CommandLine::Value("--play");
        if (title.empty()) {
            error = "--play needs a song title";
            return false;
        }
        // A title of no song would play another song's chart under that name.
        if (!BuiltInSongTable::Find(title) && !ModOptions::PrepareModPlay(title)) {
            error = "--play: unknown song \"" + title + "\"; the songs are: " + SongTitles();
            return false;
        }
        GlobalDataRudiv::isStoryMode = false;
        GlobalDataRudiv::songNameToLoad = title;
        GlobalDataRudiv::selectedDifficulty = difficulty;
        Player::demoMode = !replay && CommandLine::Has("--bot");
        pendingPlaySettings = true;
        startScene = std::string(1, '1'); // (a literal assigned trips GCC 12's -Wrestrict)
        return true;
    }
    if (CommandLine::Has("--story")) {
        if (!StoryModeWeeks::BeginFromArgument(CommandLine::Value("--story"), difficulty, error)) {
            return false;
        }
        Player::demoMode = CommandLine::Has("--bot");
        botForTheWeek = Player::demoMode;
        pendingPlaySettings = true;
        startScene = std::string(1, '1');
    }
    return true;
}

// Called first by each build of the gameplay scene. The bot part repeats for each song of a story
// week, while the settings part runs once per start from the command line.
void ApplyPendingPlaySettings() {
    if (botForTheWeek && GlobalDataRudiv::isStoryMode) {
        Player::demoMode = true;
        if (menuListener < 0) {
            // Added once and kept for the rest of the run. With --story 3 --bot, each song's scene
            // sets the bot flag again after the last song cleared it; when the menu loads, the
            // listener drops the wish, so a week then picked in the menu is played by hand.
            menuListener = Engine::SceneManager::AddSceneLoaded([](Engine::Scene &scene) {
                if (scene.buildIndex == 0) {
                    botForTheWeek = false;
                }
            });
        }
    }
    if (!pendingPlaySettings) {
        return;
    }
    // Cleared at once so that later songs do not load the settings again.
    pendingPlaySettings = false;
    // A song started from the command line skips the menu, so load what it would have.
    MenuMenager::LoadSettings();
}

} // namespace Marrowbeat
