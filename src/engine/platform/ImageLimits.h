// Checks an image file's structure and size before any decoder sees it (no decoder here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine::Platform {

// The largest image the game decodes: no side over 16384 pixels and at most 64 M pixels
// (256 MiB of RGBA), whatever the file claims.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{64} << 20;

enum class ImageKind { Png, Jpeg };

struct ImageHeader {
    ImageKind kind = ImageKind::Png;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Reads only the structure: for PNG every chunk's length against the bytes that are really
// there, the header first and the end chunk last; for JPEG every segment's length up to the
// frame header. False with one sentence in error for anything else, a lying length or an
// image over the limits.
bool CheckImageHeader(const uint8_t *bytes, size_t size, ImageHeader &out, std::string &error);

} // namespace Engine::Platform
