// Fuzz target: any bytes as sprite-atlas XML.
#include "formats/FormatError.h"
#include "formats/TextureAtlasXml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        // FormatError is the one refusal accepted here; any other exception leaves the function
        // uncaught and ends the process, which the fuzzer reports.
        Marrowbeat::TextureAtlasXml atlas = Marrowbeat::TextureAtlasXml::Parse(
            std::string_view(reinterpret_cast<const char *>(data), size), "<fuzz>");
        (void)atlas;
    } catch (const Marrowbeat::FormatError &) {
    }
    return 0;
}
