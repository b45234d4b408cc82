// Fuzz target: a mod's meta.json and weekData.txt, and the image header read that sizes
// every mod image before it is decoded.
#include "formats/FormatError.h"
#include "formats/ImageHeader.h"
#include "formats/ModData.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        Marrowbeat::ModData::FromJson(text);
    } catch (const Marrowbeat::FormatError &) {
    }
    // Every byte of the week list is in one of its lines or a line break.
    std::size_t kept = 0;
    for (const std::string &line : Marrowbeat::SplitWeekLines(text)) {
        if (line.find_first_of("\r\n") != std::string::npos) {
            __builtin_trap();
        }
        kept += line.size();
    }
    std::size_t breaks = 0;
    for (char c : text) {
        breaks += c == '\r' || c == '\n';
    }
    if (kept + breaks != size) {
        __builtin_trap();
    }
    (void)Marrowbeat::ImageHeader::ReadSize(std::span<const uint8_t>(data, size));
    return 0;
}
