#include "formats/ImageHeader.h"

#include <cstring>

namespace Marrowbeat {

namespace {

std::uint32_t Big32(const std::uint8_t *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint16_t Big16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::optional<ImageSize> PngSize(const std::uint8_t *bytes, std::size_t size) {
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    std::uint32_t w = Big32(bytes + 16);
    std::uint32_t h = Big32(bytes + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
        return std::nullopt;
    }
    return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

bool IsStartOfFrame(std::uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<ImageSize> JpegSize(const std::uint8_t *bytes, std::size_t size) {
    std::size_t at = 2; // after SOI
    while (at + 4 <= size) {
        if (bytes[at] != 0xff) {
            return std::nullopt;
        }
        std::uint8_t marker = bytes[at + 1];
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) {
            return std::nullopt; // end of image or scan data before any frame header
        }
        std::size_t length = Big16(bytes + at + 2);
        if (length < 2) {
            return std::nullopt;
        }
        if (IsStartOfFrame(marker)) {
            // length (2), precision (1), height (2), width (2)
            if (length < 7 || at + 9 > size) {
                return std::nullopt;
            }
            int h = Big16(bytes + at + 5);
            int w = Big16(bytes + at + 7);
            if (w == 0 || h == 0) {
                return std::nullopt;
            }
            return ImageSize{w, h};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ReadImageSize(const std::uint8_t *bytes, std::size_t size) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes == nullptr) {
        return std::nullopt;
    }
    if (size >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) {
        return PngSize(bytes, size);
    }
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return JpegSize(bytes, size);
    }
    return std::nullopt;
}

} // namespace Marrowbeat
