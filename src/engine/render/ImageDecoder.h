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

using ImageBox = Platform::ImageBox;
// The size an image of width x height decodes to within a box (from its header alone).
using Platform::DecodedSize;

// Safe on any thread (mods and song lists decode pictures on workers); no renderer is
// touched. On failure, *error gets one sentence for the log naming the image; what the
// decoder says of an image it reads anyway goes to the log as warnings naming it. Within a
// box, an image is decoded straight to the smaller size it is shown at.
std::optional<ImagePixels> DecodeImageBytes(const uint8_t *bytes, size_t size,
                                            const std::string &name, std::string *error,
                                            ImageBox box = {});
std::optional<ImagePixels> DecodeImageBytes(const std::vector<uint8_t> &bytes,
                                            const std::string &name, std::string *error,
                                            ImageBox box = {});
// How many images have been decoded since the program started (caches are checked by it).
uint64_t ImageDecodeCount();
// Reads and decodes the file; the error names the path.
std::optional<ImagePixels> DecodeImageFile(const std::string &path, std::string *error,
                                           ImageBox box = {});

} // namespace Engine
