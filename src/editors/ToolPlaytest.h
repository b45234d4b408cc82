// How a tool tries out the chart it edits: a practice run of the chart as it is (saved or
// not) from a section, with the song folder's music, on the song's stage, back to the tool
// when it ends.
#pragma once

#include <string>

namespace Marrowbeat {

struct ToolPlaytestRequest {
    std::string chartText;
    std::string chartFile;  // named in messages: the chart's file, or the song's name
    std::string songFolder; // holds Inst.ogg (and Voices.ogg)
    std::string title;      // the song's name: a built-in song plays on its week's stage
    std::string modPath;    // a mod song's mod (its stage, and its files stay inside it)
    int difficulty = 2;
    int fromSection = 1; // counted from 1
    int rateHundredths = 100;
    bool bot = false;
    int returnScene = 0;
};

class ToolPlaytest final {
public:
    ToolPlaytest() = delete;

    // Starts it (the gameplay scene loads); the reason when it cannot start, else empty.
    static std::string Start(const ToolPlaytestRequest &request);
    // Called as a tool's scene starts: true when a playtest came back to it (and is over).
    static bool Finish();
};

} // namespace Marrowbeat
