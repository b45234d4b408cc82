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
    // What the decoder said about the file without refusing it (libpng's and libjpeg's
    // warnings), for the log; nothing is printed.
    std::vector<std::string> warnings;
};

// The largest size to decode to: an image larger than the box (either side; 0 is no bound)
// comes out smaller by a whole factor, its aspect kept, never holding its full size.
struct ImageBox {
    uint32_t maxWidth = 0;
    uint32_t maxHeight = 0;
};

// PNG or JPEG bytes to pixels; false with the reason in error (nothing is logged). Only the
// decoder of the kind the header names sees the file, and only once its structure and size
// check out.
bool DecodeImage(const uint8_t *bytes, size_t size, ImagePixels &out, std::string &error,
                 ImageBox box = {});
// The decoded size DecodeImage gives an image of width x height within box.
void DecodedSize(uint32_t width, uint32_t height, ImageBox box, uint32_t &outWidth,
                 uint32_t &outHeight);
// RGBA rows from the top to a PNG file.
bool WritePng(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba,
              std::string &error);

} // namespace Engine::Platform
