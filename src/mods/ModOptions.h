// The command line of mods: --mods-dir, and --play of a mod song.
#pragma once

#include <string>

namespace Marrowbeat {

class ModOptions final {
public:
    ModOptions() = delete;

    // Registers --mods-dir.
    static void Register();
    // After parsing: takes --mods-dir; false with a message for a folder that is not one.
    static bool Apply(std::string &error);
    // Loads the mods now, when they are not loaded yet: a song or week started from the
    // command line skips the menu, which would load them.
    static void LoadModsNow();
    // --play TITLE of a title that is not built in: loads the mods now (the menu, which
    // would load them, is skipped) and, when a mod has the song, points the song path at
    // it. True when the title is a mod song.
    static bool PrepareModPlay(const std::string &title);
};

} // namespace Marrowbeat
