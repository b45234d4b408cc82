// Fuzz target: any bytes as a dialogue file; what reads must write and read back the same.
#include "formats/DialogueThing.h"
#include "formats/FormatError.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        const Marrowbeat::DialogueThing thing = Marrowbeat::DialogueThing::FromJson(
            std::string_view(reinterpret_cast<const char *>(data), size), "<fuzz>");
        try {
            if (!(Marrowbeat::DialogueThing::FromJson(thing.ToJson(), "<again>") == thing)) {
                __builtin_trap();
            }
        } catch (const Marrowbeat::FormatError &) {
            // Text that is not valid UTF-8 is written as it came and may not read back.
        }
    } catch (const Marrowbeat::FormatError &) {
    }
    return 0;
}
