/*
 * Connects the command line to mod loading. Register has to come before the options are parsed and
 * Apply after, so that the chosen folder is set by the time LoadModsNow loads the mods.
 * PrepareModPlay loads them itself, then searches them for the title.
 */
#include "mods/ModOptions.h"

#include "core/GlobalDataRudiv.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Paths.h"
#include "menus/MenuMenager.h"
#include "mods/Mod.h"
#include "mods/ModLoader.h"
#include "mods/ModSong.h"

#include <filesystem>
#include <system_error>

namespace Marrowbeat {

void ModOptions::Register() {
    Engine::CommandLine::AddOption(
        "--mods-dir", true, "DIR: read mods from DIR instead of <working folder>/data/Mods/");
}

bool ModOptions::Apply(std::string &error) {
    if (!Engine::CommandLine::Has("--mods-dir")) {
        return true;
    }
    const std::string folder = Engine::CommandLine::Value("--mods-dir");
    std::error_code ec;
    // An empty value is refused here because SetModsFolder would take it as a return to the
    // default.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        error = "--mods-dir: \"" + folder + "\" is not a folder";
        return false;
    }
    ModLoader::SetModsFolder(folder);
    return true;
}

void ModOptions::LoadModsNow() {
    // This runs while the options are read, before the engine takes --data-dir: the log
    // lines of the loading belong in that folder, not the default one.
    if (Engine::CommandLine::Has("--data-dir") &&
        !Engine::CommandLine::Value("--data-dir").empty()) {
        Engine::Paths::SetPersistentDataPath(Engine::CommandLine::Value("--data-dir"));
    }
    if (!GlobalDataRudiv::hasLoadedMods) {
        MenuMenager::LoadMods();
        MenuMenager::GatherModCharacters();
    }
}

bool ModOptions::PrepareModPlay(const std::string &title) {
    LoadModsNow();
    const std::optional<ModSongRef> song = ModSong::FindByName(title);
    if (!song) {
        return false;
    }
    // Changed only when a song was found. ModSong::Find compares this path with each mod's, so it
    // must be set before gameplay begins.
    GlobalDataRudiv::songPath = ModSong::SongsPath(*song->mod);
    return true;
}

} // namespace Marrowbeat
