// What the gameplay driver asks of the floors above it: mod songs (mods/), the song's intro,
// its cutscene and dialogue (dialogue/), and a chart a tool tries out (editors/). The scene
// builders install the first ones (scenes/GameplayRegistration), a tool's playtest its own
// while it runs (editors/ToolPlaytest); without them every song is a built-in one, starts its
// count-in at once and goes back to the menu.
#pragma once

#include <functional>

namespace Marrowbeat {

class LoadSong;
class StageSettings;

struct SongHooks {
    // Gameplay start: true when the chosen song is a mod's (its stage is chosen).
    std::function<bool()> beginModSong;
    // Gameplay scene build: when the song that starts is a loaded mod's, starts decoding
    // what its start needs and returns true.
    std::function<bool()> loadAheadModSong;
    // Once the stage scene is up: the mod song's charts and audio put in it; false (logged)
    // when the song cannot be played.
    std::function<bool(StageSettings &stage)> applyModSong;
    // The notes are made: the cutscene and dialogue, which start the count-in when done.
    std::function<void(LoadSong &song)> intro;
    // The results screen was closed for the menu of free play.
    std::function<void()> backToFreeplay;
    // Once the stage scene is up (after a mod song's): a tool's chart and music put in it.
    std::function<void(StageSettings &stage)> applyPlaytest;
    // The scene a song goes back to when it ends, is left or cannot start.
    std::function<int()> returnScene;

    // returnScene's, or the menu (0).
    int ReturnScene() const { return returnScene ? returnScene() : 0; }

    static SongHooks &installed();
};

} // namespace Marrowbeat
