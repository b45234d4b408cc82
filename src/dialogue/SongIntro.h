// What comes between a story song's notes being ready and its count-in: the stage's
// cutscene for the song, then the dialogue of the song folder.
#pragma once

#include <optional>
#include <string>

namespace Marrowbeat {

class LoadSong;
class StageSettings;

class SongIntro final {
public:
    SongIntro() = delete;

    // The last step of the song preparation: the cutscene when the stage has one for this
    // song in story mode, else what AfterCutscene does.
    static void Begin(LoadSong &song);
    // After the cutscene (or without one): in story mode the song folder's "dialogue.json"
    // when there is one, else the count-in. A dialogue file that cannot be read is logged
    // and the song starts without it.
    static void AfterCutscene(LoadSong &song);
    // Starts the driver's StartSong routine (the count-in).
    static void StartSong(LoadSong &song);

    // A confirming press this frame, as the video and the dialogue take it: Return (also a
    // pad's Start), a pad's A (bottom) button, a tap or a click.
    static bool ConfirmPressed();

    // The cutscene file of a song: set only in story mode, when the stage's cutVideo list
    // has a non-empty entry at the song's index.
    static std::optional<std::string> CutsceneFor(const StageSettings *stage, int songIndex,
                                                  bool storyMode);
};

} // namespace Marrowbeat
