// A chart tried out from a tool: the gameplay scene plays this chart text with this music in
// place of the chosen song's own, on the chosen song's stage, and goes back to the tool's
// scene (not the menu) when the song ends, is left or cannot start.
#pragma once

#include <optional>
#include <string>

namespace Marrowbeat {

class StageSettings;

struct PlaytestSong {
    std::string chartText;
    std::string chartFile; // named in messages about the chart
    std::string instPath;
    std::string voicesPath; // empty: no voices
    int returnScene = 0;
};

class Playtest final {
public:
    Playtest() = delete;

    // The next gameplay scenes play this chart, until End.
    static void Begin(PlaytestSong song);
    static void End();
    static const PlaytestSong *current();

    // Once the stage is up: its charts (every difficulty) and music are the playtest's, as
    // song 0 of a one-song week. Nothing outside a playtest.
    static void ApplyToStage(StageSettings &stage);
    // The scene a song goes back to: the tool's during a playtest, else the menu (0).
    static int ReturnScene();
};

} // namespace Marrowbeat
