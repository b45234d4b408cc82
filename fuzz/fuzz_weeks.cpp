// Fuzz target: the built-in week table that story mode and freeplay are built from.
#include "formats/FormatError.h"
#include "formats/WeekList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        Marrowbeat::WeekList::Parse(text, "weeks.json");
    } catch (const Marrowbeat::FormatError &) {
    }
    return 0;
}
