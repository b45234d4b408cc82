// How large the game shows what the generator paints, so that pictures are made no larger.
#pragma once

#include <algorithm>

namespace Marrowbeat::Content {

// Art is designed at 100 pixels a world unit. The stage camera shows 10 world units (its
// orthographic half height is 5, and it never zooms) on the 720-pixel-high design screen,
// so a world unit is shown 72 pixels tall.
constexpr double kDesignPixelsPerUnit = 100;
constexpr double kShownPixelsPerUnit = 720.0 / (2 * 5.0);

// Pixels a picture needs for each of its design pixels when it is shown `scale` times its
// design size in the world: fewer when it is shown smaller, never more than its design.
inline double ShownDensity(double scale) {
    return std::min(1.0, scale * kShownPixelsPerUnit / kDesignPixelsPerUnit);
}

} // namespace Marrowbeat::Content
