// A mod's week in story mode: its id (stored progress and score are kept under it), the
// loaded mod weeks in the order story mode lists them, and why a week cannot be played.
#pragma once

#include "mods/ModFolder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

struct Mod;
struct WeekStuff;

// One week of one loaded mod.
struct ModWeekRef {
    std::shared_ptr<Mod> mod;
    std::size_t index = 0; // into mod->weeks

    const WeekStuff &week() const;
    // "<mod folder>/<week folder>": the same every run, whatever other mods are there.
    std::string Id() const;
};

class ModWeek final {
public:
    ModWeek() = delete;

    // The weeks of the loaded mods, in load order, each mod's weeks in folder order: story
    // mode lists them in this order after its built-in weeks.
    static std::vector<ModWeekRef> All();
    // The loaded mod week of that id, if there is one.
    static std::optional<ModWeekRef> Find(const std::string &id);

    // Why the week cannot be played (it has no songs, or a track names no song folder of
    // its mod), with its weekData.txt; nothing when it can. The story menu refuses such a
    // week and mbtool mod-check warns about it.
    static std::optional<ModProblem> Refusal(const Mod &mod, const WeekStuff &week);
};

} // namespace Marrowbeat
