// Colour sampling of the game's screenshots for the end-to-end tests.
#pragma once

#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace MbTest {

// Share of the pixels of a rectangle of a screenshot (x, y from the top-left) that are
// close to the colour; -1 when the picture cannot be read.
inline double ShareOf(const std::string &png, int x0, int y0, int w, int h,
                      std::array<std::uint8_t, 4> colour) {
    auto shot = Engine::Texture::Load(png);
    if (!shot) {
        return -1.0;
    }
    int near = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Engine::Color c = shot->GetPixel(x, shot->height() - 1 - y);
            if (std::abs(c.r * 255 - colour[0]) < 40 && std::abs(c.g * 255 - colour[1]) < 40 &&
                std::abs(c.b * 255 - colour[2]) < 40) {
                ++near;
            }
        }
    }
    return static_cast<double>(near) / (w * h);
}

} // namespace MbTest
