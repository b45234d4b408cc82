// What the gameplay driver asks of the floors above it: mod songs (mods/) and the song's
// intro, its cutscene and dialogue (dialogue/). The scene builders install them
// (scenes/GameplayRegistration); without them every song is a built-in one and starts its
// count-in at once.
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

    static SongHooks &installed();
};

} // namespace Marrowbeat
