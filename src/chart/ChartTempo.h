// The tempo a chart must have to be played: above 0 beats per minute, and every tempo
// change with a tempo of its own above 0.
#pragma once

#include <string>
#include <string_view>

namespace Marrowbeat {

class ZibSong;

class ChartTempo final {
public:
    ChartTempo() = delete;

    // Throws ChartError naming `source`, the line and column in `text` (the chart's JSON)
    // and the field: "song.bpm", or "song.notes[i].bpm" of a section that changes the tempo.
    static void Check(const ZibSong &song, std::string_view text, const std::string &source);
};

} // namespace Marrowbeat
