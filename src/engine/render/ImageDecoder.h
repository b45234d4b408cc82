// Image files and bytes (PNG, JPEG) to RGBA pixels. Every image the game loads comes here.
#pragma once

#include "engine/platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

// 4 bytes a pixel (R, G, B, A), rows from the top; Texture::FromPixels makes a texture of it.
using ImagePixels = Platform::ImagePixels;

// Safe on any thread (mods and song lists decode pictures on workers): nothing is logged and
// no renderer is touched. On failure, *error gets one sentence for the log naming the image.
std::optional<ImagePixels> DecodeImageBytes(const uint8_t *bytes, size_t size,
                                            const std::string &name, std::string *error);
std::optional<ImagePixels> DecodeImageBytes(const std::vector<uint8_t> &bytes,
                                            const std::string &name, std::string *error);
// How many images have been decoded since the program started (caches are checked by it).
uint64_t ImageDecodeCount();
// Reads and decodes the file; the error names the path.
std::optional<ImagePixels> DecodeImageFile(const std::string &path, std::string *error);

} // namespace Engine
