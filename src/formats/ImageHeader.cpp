/*
 * Finds an image's width and height in its header bytes without decoding any pixels. ReadSize
 * tries the PNG signature first and then walks the JPEG segments; both ways give nullopt instead
 * of throwing when the bytes do not fit or end too soon. Both formats store their numbers high
 * byte first, hence the two helpers.
 */
#include "formats/ImageHeader.h"

namespace Marrowbeat {
namespace {

uint32_t Big32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t Big16(const uint8_t *p) {
    return (uint32_t{p[0]} << 8) | p[1];
}

} // namespace

std::optional<ImageSize> ImageHeader::PngSize(std::span<const uint8_t> prefix) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (prefix.size() < kPngPrefix) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        if (prefix[i] != kSignature[i]) {
            return std::nullopt;
        }
    }
    // The first chunk must be IHDR, 13 bytes long.
    if (Big32(&prefix[8]) != 13 || prefix[12] != 'I' || prefix[13] != 'H' || prefix[14] != 'D' ||
        prefix[15] != 'R') {
        return std::nullopt;
    }
    return ImageSize{Big32(&prefix[16]), Big32(&prefix[20])};
}

std::optional<ImageSize> ImageHeader::JpegSize(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) {
            return std::nullopt;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        // Markers without a length: TEM and the restart markers; an end of image ends it.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return std::nullopt; // image data (or its end) before any frame header
        }
        const uint32_t length = Big16(&bytes[at + 2]);
        // The length counts its own two bytes, so a smaller value cannot be valid.
        if (length < 2) {
            return std::nullopt;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The size fields end at at + 8, which the loop's test for 4 bytes does not cover.
            // Height comes before width in a frame header.
            if (length < 7 || at + 9 > bytes.size()) {
                return std::nullopt;
            }
            return ImageSize{Big16(&bytes[at + 7]), Big16(&bytes[at + 5])};
        }
        // The length leaves out the two marker bytes: a segment at 2 with length 16 puts the next
        // at 20. A jump past the end stops the loop.
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> ImageHeader::ReadSize(std::span<const uint8_t> bytes) {
    if (auto png = PngSize(bytes)) {
        return png;
    }
    return JpegSize(bytes);
}

} // namespace Marrowbeat
