// PNG and JPEG decoding into plain RGBA pixels, and PNG writing. Safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

// A decoded image: 4 bytes a pixel (R, G, B, A), rows from the top, no padding.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// PNG or JPEG bytes to pixels; false with the reason in error (nothing is logged).
bool DecodeImage(const uint8_t *bytes, size_t size, ImagePixels &out, std::string &error);
// RGBA rows from the top to a PNG file.
bool WritePng(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba,
              std::string &error);

} // namespace Engine::Platform
