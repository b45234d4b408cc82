// The PNG (libpng) and JPEG (libjpeg) decoders behind DecodeImage, each seeing only files
// whose header names its kind, each able to decode straight to a smaller size.
#pragma once

#include "engine/platform/Image.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine::Platform {

// Box-averages rows of RGBA down by a whole factor as they arrive, so an image decoded to a
// small size never holds its full size; a factor of 1 copies the rows.
class RowScaler final {
public:
    // The factor that brings width x height within the box (0 a side: no bound).
    static uint32_t FactorFor(uint32_t width, uint32_t height, uint32_t maxWidth,
                              uint32_t maxHeight);

    explicit RowScaler(ImagePixels &out) : out_(out) {}
    // Sizes out for a width x height source made smaller by factor.
    void Start(uint32_t width, uint32_t height, uint32_t factor);
    // One source row of width RGBA pixels, top to bottom.
    void AddRow(const uint8_t *rgba);
    // Ends the last band of rows.
    void Finish();

private:
    void Emit();

    uint32_t width_ = 0;
    uint32_t factor_ = 1;
    uint32_t rowsInBand_ = 0;
    uint32_t outRow_ = 0;
    ImagePixels &out_;
    std::vector<uint64_t> sums_; // per output pixel: r*a, g*a, b*a, a, count
};

// The error of a decode stopped because the game was asked to quit (SIGTERM, SIGINT).
inline constexpr const char *kQuittingText = "decoding stopped: the game is quitting";

bool DecodePng(const uint8_t *bytes, size_t size, uint32_t maxWidth, uint32_t maxHeight,
               ImagePixels &out, std::string &error);
bool DecodeJpeg(const uint8_t *bytes, size_t size, uint32_t maxWidth, uint32_t maxHeight,
                ImagePixels &out, std::string &error);

} // namespace Engine::Platform
