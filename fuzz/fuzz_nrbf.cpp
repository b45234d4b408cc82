// Fuzz target: any bytes as an MS-NRBF stream, then as the game's two record types.
#include "formats/ExportableZibCharacter.h"
#include "formats/FormatError.h"
#include "formats/NrbfReader.h"
#include "formats/PlayerStat.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace Marrowbeat;
    NrbfReader::Limits limits;
    // 1 << 20 is 1,048,576 slots, the limit handed to the reader for every input.
    limits.maxSlots = 1u << 20;
    try {
        NrbfGraph graph = NrbfReader::Read(std::span<const uint8_t>(data, size), "<fuzz>", limits);
        // Each record type has its own try, so a graph refused as a PlayerStat is still tried as a
        // character.
        try {
            PlayerStat stat = PlayerStat::FromNrbf(graph);
            if (PlayerStat::FromNrbf(stat.ToNrbf()) != stat) {
                __builtin_trap();
            }
        } catch (const FormatError &) {
        }
        try {
            ExportableZibCharacter c = ExportableZibCharacter::FromNrbf(graph);
            ExportableZibCharacter back = ExportableZibCharacter::FromNrbf(c.ToNrbf());
            // The character's round trip is compared by its animations and name, while PlayerStat
            // above is compared through its own operator.
            if (back.animations != c.animations || back.characterName != c.characterName) {
                __builtin_trap();
            }
        } catch (const FormatError &) {
        }
    } catch (const FormatError &) {
    }
    return 0;
}
