/*
 * Refuses a chart whose tempo could not drive the song clock. The song's own tempo is tested
 * first, then the sections in order, and the first bad value ends the check with an error placed
 * in the chart text.
 */
#include "chart/ChartTempo.h"

#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "chart/ZibSong.h"

namespace Marrowbeat {

void ChartTempo::Check(const ZibSong &song, std::string_view text, const std::string &source) {
    // A tempo of 0 would make every beat endless; a negative one runs the clock backwards.
    if (song.Bpm() <= 0) {
        throw ChartJson::ErrorAt(ChartError::Kind::OutOfRange, text, source, {"song", "bpm"},
                                 "\"song.bpm\" is " + std::to_string(song.Bpm()) +
                                     ": a chart's tempo must be above 0 beats per minute");
    }
    for (std::size_t s = 0; s < song.Sections.size(); ++s) {
        const ZibSong::ZibSection &section = song.Sections[s];
        // An absent "changeBPM" counts as no change, and the "bpm" of a section that changes
        // nothing is not looked at.
        if (!section.ChangeBpm().value_or(false)) {
            continue;
        }
        const std::string field = "song.notes[" + std::to_string(s) + "]";
        // The path stops at the section, as it has no "bpm" to point at. This test must come
        // before the dereference below.
        if (!section.NewBpm().has_value()) {
            throw ChartJson::ErrorAt(ChartError::Kind::MissingReference, text, source,
                                     {"song", "notes", s},
                                     "section " + std::to_string(s) +
                                         " changes the tempo (\"changeBPM\": true) but has no "
                                         "\"bpm\"");
        }
        if (*section.NewBpm() <= 0) {
            throw ChartJson::ErrorAt(
                ChartError::Kind::OutOfRange, text, source, {"song", "notes", s, "bpm"},
                "\"" + field + ".bpm\" is " + std::to_string(*section.NewBpm()) +
                    ": a tempo change must be above 0 beats per minute");
        }
    }
}

} // namespace Marrowbeat
