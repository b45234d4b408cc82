// The pixel size of a PNG or JPEG read from its first bytes, so an image can be refused
// before it is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace Marrowbeat {

struct ImageSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

class ImageHeader final {
public:
    ImageHeader() = delete;

    // What ReadSize needs at most: a PNG's IHDR is in the first 24 bytes; a JPEG's frame
    // header follows its application segments, each at most 64 KiB.
    static constexpr std::size_t kPngPrefix = 24;

    // The size from a PNG's IHDR; nothing when the bytes are not the start of a PNG.
    static std::optional<ImageSize> PngSize(std::span<const uint8_t> prefix);
    // Walks a JPEG's segments to its first frame header (SOF0-SOF15 but DHT, JPG and DAC);
    // nothing when the bytes are not a JPEG or end before the frame header.
    static std::optional<ImageSize> JpegSize(std::span<const uint8_t> bytes);
    // Either of the two.
    static std::optional<ImageSize> ReadSize(std::span<const uint8_t> bytes);
};

} // namespace Marrowbeat
