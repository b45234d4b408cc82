// The pixel size a PNG or JPEG file says it has, read from its header without decoding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Marrowbeat {

struct ImageSize {
    int width = 0;
    int height = 0;
};

// PNG: the IHDR chunk. JPEG: the first start-of-frame segment. Nothing when the bytes are
// neither, or the header is cut short or broken.
std::optional<ImageSize> ReadImageSize(const std::uint8_t *bytes, std::size_t size);

} // namespace Marrowbeat
