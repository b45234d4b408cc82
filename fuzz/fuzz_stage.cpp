// Fuzz target: stage folders' "stage.json" and the built-in stage descriptions.
#include "formats/FormatError.h"
#include "stages/Level.h"
#include "stages/StageDescription.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        Marrowbeat::Level level = Marrowbeat::Level::FromJson(text);
        // What the stage editor writes must read again as the same stage.
        std::string saved = level.ToJson();
        if (Marrowbeat::Level::FromJson(saved).ToJson() != saved) {
            __builtin_trap();
        }
    } catch (const Marrowbeat::FormatError &) {
    }
    try {
        Marrowbeat::StageDescription::FromJson(text);
    } catch (const Marrowbeat::FormatError &) {
    }
    return 0;
}
