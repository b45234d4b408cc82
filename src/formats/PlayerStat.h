// The counters of one play of one song, and their statistics-file form (MS-NRBF).
#pragma once

#include "formats/NrbfGraph.h"
#include "formats/NrbfLibraryName.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Marrowbeat {

struct PlayerStat {
    int32_t highestSickCombo = 0;
    int32_t currentSickCombo = 0;
    int32_t hitNotes = 0;
    int32_t totalNoteHits = 0;
    int32_t totalSickHits = 0;
    int32_t currentScore = 0;
    int32_t missedHits = 0;

    friend bool operator==(const PlayerStat &, const PlayerStat &) = default;

    // The member names in file order.
    static const std::vector<std::string> &MemberNames();

    // The whole statistics file: header, library, one PlayerStat class record with seven
    // Int32 members, the values, end record. Always the same length for one library name.
    std::vector<uint8_t> ToNrbf(const std::string &libraryName = NrbfLibraryName::Get()) const;
    // Takes the stream's root object as a PlayerStat, whatever library wrote it; members
    // are found by name. Throws FormatError when the stream is not one PlayerStat.
    static PlayerStat FromNrbf(const NrbfGraph &graph, const std::string &sourceName = "<stats>");
    static PlayerStat FromNrbf(std::span<const uint8_t> bytes,
                               const std::string &sourceName = "<stats>");
};

} // namespace Marrowbeat
