// The chart's JSON records exactly as they are read and written: Song, Note (one section)
// and Root (the whole file). Absent or null values are kept apart from defaults.
#pragma once

#include "chart/ChartArena.h"
#include "formats/Decimal.h"
#include "formats/DecimalList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat::Json {

struct Root;

// A section's note triples. Read from a chart they sit in the chart's arena; otherwise (and
// in copies) on the heap, as in any vector.
using NoteTriples = std::vector<DecimalList, ChartAllocator<DecimalList>>;

// One section of the chart.
struct Note {
    bool MustHitSection = false;             // "mustHitSection"
    int64_t TypeOfSection = 0;               // "typeOfSection"
    int64_t LengthInSteps = 0;               // "lengthInSteps"
    std::optional<NoteTriples> sectionNotes; // "sectionNotes": [time, type, length]
    std::optional<int64_t> Bpm;              // "bpm", left out when absent
    std::optional<bool> ChangeBpm;           // "changeBPM", left out when absent
};

// The chart proper.
struct Song {
    // The whole-file record, reachable from the chart record as well.
    using Root = Json::Root;

    std::optional<std::string> Player2; // "player2"
    std::optional<std::string> Player1; // "player1"
    int64_t Speed = 0;                  // "speed"
    bool NeedsVoices = false;           // "needsVoices"
    std::optional<std::vector<std::string>>
        SectionLengths;                  // "sectionLengths": each value as compact JSON text
    std::optional<std::string> SongSong; // "song"
    std::optional<std::vector<std::shared_ptr<Note>>> Notes; // "notes"; a null section is a nullptr
    int64_t Bpm = 0;                                         // "bpm"
    int64_t Sections = 0;                                    // "sections"

    Song() = default;
    Song(std::string player2, std::string player1, int64_t speed, bool voices, std::string songName,
         int64_t bpm);

    // Reads the whole file and deserialises it as a Root; throws ChartError.
    static Root LoadSong(const std::string &filePath);
};

// The whole chart file.
struct Root {
    std::shared_ptr<Song> song;                              // "song"
    int32_t bpm = 0;                                         // "bpm"
    int32_t sections = 0;                                    // "sections"
    std::optional<std::vector<std::shared_ptr<Note>>> notes; // "notes"
};

} // namespace Marrowbeat::Json
