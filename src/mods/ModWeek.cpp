/*
 * Flattens the weeks of the loaded mods into one list, looks a week up by its id, and says why a
 * week cannot be played. Each entry pairs a shared mod pointer with an index, so holding the entry
 * keeps its mod alive. Find walks a fresh list from All on each call, so both follow the same
 * order.
 */
#include "mods/ModWeek.h"

#include "core/GlobalDataRudiv.h"
#include "engine/core/Paths.h"
#include "mods/Mod.h"
#include "mods/ModLoader.h"

#include <algorithm>

namespace Marrowbeat {

// The result points into the mod's own vector: index must be below its size, and the vector must
// not change while the result is used.
const WeekStuff &ModWeekRef::week() const {
    return mod->weeks[index];
}

std::string ModWeekRef::Id() const {
    return ModLoader::FolderName(*mod) + "/" + week().weekFolder;
}

std::vector<ModWeekRef> ModWeek::All() {
    std::vector<ModWeekRef> weeks;
    for (const std::shared_ptr<Mod> &mod : GlobalDataRudiv::mods) {
        if (!mod) {
            continue;
        }
        for (std::size_t i = 0; i < mod->weeks.size(); ++i) {
            weeks.push_back(ModWeekRef{mod, i});
        }
    }
    return weeks;
}

std::optional<ModWeekRef> ModWeek::Find(const std::string &id) {
    for (const ModWeekRef &week : All()) {
        // Should two weeks share an id, the first in load order wins.
        if (week.Id() == id) {
            return week;
        }
    }
    return std::nullopt;
}

std::optional<ModProblem> ModWeek::Refusal(const Mod &mod, const WeekStuff &week) {
    const std::string file = Engine::Paths::Join(
        Engine::Paths::Join(Engine::Paths::Join(mod.modPath, "Weeks"), week.weekFolder),
        "weekData.txt");
    if (week.tracks.empty()) {
        return ModProblem{file, "lists no songs (line 2 on names the week's songs); the week "
                                "cannot be played"};
    }
    for (std::size_t i = 0; i < week.tracks.size(); ++i) {
        const std::string &track = week.tracks[i];
        if (std::find(mod.songNames.begin(), mod.songNames.end(), track) == mod.songNames.end()) {
            return ModProblem{file, "line " + std::to_string(i + 2) + " names the song \"" + track +
                                        "\", which is not a folder of this mod's Songs; the "
                                        "week cannot be played"};
        }
    }
    return std::nullopt;
}

} // namespace Marrowbeat
