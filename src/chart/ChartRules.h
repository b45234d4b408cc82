// What a chart must be to be played: a tempo above 0 (and every tempo change with one) and
// every note in one of the four lanes. The game, mbtool chart-check and mbtool mod-check
// all ask this one check.
#pragma once

#include <string>
#include <string_view>

namespace Marrowbeat {

class ZibSong;

class ChartRules final {
public:
    ChartRules() = delete;

    // Throws ChartError naming `source`, the line and column in `text` (the chart's JSON)
    // and what is wrong (ChartTempo::Check for the tempo; a note whose type gives no lane,
    // a negative type, as "section S, note N: Invalid note data. (type T)").
    static void Check(const ZibSong &song, std::string_view text, const std::string &source);
};

} // namespace Marrowbeat
