/*
 * Walks a loaded chart, tempo first and then every note in section order, and throws at the first
 * fault, so an error names one place even when several are wrong.
 */
#include "chart/ChartRules.h"

#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "chart/ChartTempo.h"
#include "chart/ZibSong.h"

namespace Marrowbeat {

// The section and note indices become the path into the text, so `song` must still match the text
// it was read from.
void ChartRules::Check(const ZibSong &song, std::string_view text, const std::string &source) {
    ChartTempo::Check(song, text, source);
    for (std::size_t s = 0; s < song.Sections.size(); ++s) {
        const ZibSong::ZibSection &section = song.Sections[s];
        for (std::size_t i = 0; i < section.Notes.size(); ++i) {
            // The lane is the type's remainder by 4, which keeps a negative type's sign.
            const auto type = static_cast<int64_t>(section.Notes[i]->Type);
            // Type 6 gives 2 and passes, -1 gives -1 and is refused, and -4 gives 0 and passes.
            if (type % 4 < 0) {
                throw ChartJson::ErrorAt(ChartError::Kind::Conversion, text, source,
                                         {"song", "notes", s, "sectionNotes", i, 1},
                                         "section " + std::to_string(s) + ", note " +
                                             std::to_string(i) + ": Invalid note data. (type " +
                                             std::to_string(type) + ")");
            }
        }
    }
}

} // namespace Marrowbeat
