// Registers the gameplay, game-over and development scenes and the options that start a song.
#include "scenes/GameplayScene.h"

#include "core/GlobalDataRudiv.h"
#include "engine/app/CommandLine.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/JudgementLog.h"
#include "hud/Player.h"
#include "menus/MenuMenager.h"
#include "mods/ModOptions.h"

#include <cstdlib>

namespace Marrowbeat {

void RegisterGameplayScenes() {
    Engine::SceneManager::Register(1, "Gameplay", BuildGameplayScene);
    Engine::SceneManager::Register(2, "GameOver", BuildGameOverScene);
    Engine::SceneManager::Register(14, "Development", BuildDevelopmentScene);
    using Engine::CommandLine;
    CommandLine::AddOption("--play", true, "TITLE: start this song directly, as freeplay would");
    CommandLine::AddOption("--difficulty", true, "easy|normal|hard: the chart --play uses");
    CommandLine::AddOption("--bot", false, "with --play: the bot plays the song");
    CommandLine::AddOption("--story", true,
                           "WEEK: start the week (0-10) in story mode, as the story menu would");
    CommandLine::AddOption("--judgement-log", true,
                           "FILE: write every hit, miss, pause and song end to FILE");
    ModOptions::Register();
}

namespace {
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

bool pendingPlaySettings = false;
} // namespace

bool ApplyGameplayStartOptions(std::string &startScene, std::string &error) {
    using Engine::CommandLine;
    if (!ModOptions::Apply(error)) {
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
    if (CommandLine::Has("--play")) {
        const std::string title = CommandLine::Value("--play");
        if (title.empty()) {
            error = "--play needs a song title";
            return false;
        }
        GlobalDataRudiv::isStoryMode = false;
        if (!BuiltInSongTable::Find(title)) {
            ModOptions::PrepareModPlay(title);
        }
        GlobalDataRudiv::songNameToLoad = title;
        GlobalDataRudiv::selectedDifficulty = difficulty;
        Player::demoMode = CommandLine::Has("--bot");
        pendingPlaySettings = true;
        startScene = "1";
        return true;
    }
    if (CommandLine::Has("--story")) {
        const std::string text = CommandLine::Value("--story");
        char *end = nullptr;
        const long week = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || week < 0 || week >= BuiltInSongTable::kWeeks) {
            error = "--story needs a week number from 0 to 10, got \"" + text + "\"";
            return false;
        }
        GlobalDataRudiv::isStoryMode = true;
        std::vector<std::string> songs;
        for (int i = 0; i < BuiltInSongTable::kSongs; ++i) {
            const auto &e = BuiltInSongTable::At(i);
            if (e.week == week) {
                songs.emplace_back(e.title);
            }
        }
        GlobalDataRudiv::weekSongs = songs;
        GlobalDataRudiv::currentWeekSong = 0;
        GlobalDataRudiv::selectedStage = static_cast<int>(week);
        GlobalDataRudiv::selectedWeek = static_cast<int>(week);
        GlobalDataRudiv::songNameToLoad = songs.front();
        // The built-in weeks' songs folder (the story menu takes it from the week table).
        GlobalDataRudiv::songPath = "songs/";
        GlobalDataRudiv::selectedDifficulty = difficulty;
        GlobalDataRudiv::weekDead = 4;
        Player::demoMode = CommandLine::Has("--bot");
        pendingPlaySettings = true;
        startScene = "1";
    }
    return true;
}

void ApplyPendingPlaySettings() {
    if (!pendingPlaySettings) {
        return;
    }
    pendingPlaySettings = false;
    // A song started from the command line skips the menu, so load what it would have.
    MenuMenager::LoadSettings();
}

} // namespace Marrowbeat
