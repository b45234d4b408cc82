/*
 * Draws the icon once per size in kSizes with the vector painter, instead of scaling one picture,
 * so small sizes can drop detail.
 */
#include "AppIcon.h"

#include "Painter.h"

#include <string>

namespace Marrowbeat::Content {

void AppIcon::Write(const std::filesystem::path &assets) {
    std::filesystem::create_directories(assets / "icons");
    for (const int size : kSizes) {
        Painter p(size, size);
        const double k = size / 256.0;
        // Coordinates are laid out on a 256-unit square and scaled by k. At size 16 the scaled
        // outline would be 6 * 16 / 256 = 0.375 pixels, too faint to see.
        const double line = size < 32 ? 1.0 : 6.0 * k;
        // A night-purple tile, a skull, and an up-arrow note in the lanes' green.
        p.RoundRect(8 * k, 8 * k, 240 * k, 240 * k, 48 * k);
        p.FillOutline({0.22, 0.12, 0.34}, line);
        p.Circle(128 * k, 112 * k, 76 * k);
        p.FillOutline({0.96, 0.94, 0.9}, line);
        p.RoundRect(84 * k, 150 * k, 88 * k, 56 * k, 14 * k);
        p.FillOutline({0.96, 0.94, 0.9}, line);
        p.Circle(100 * k, 108 * k, 20 * k);
        p.FillOutline({0.12, 0.06, 0.18}, 0);
        p.Circle(156 * k, 108 * k, 20 * k);
        p.FillOutline({0.12, 0.06, 0.18}, 0);
        if (size >= 48) {
            // Gaps at 106, 128 and 150, centred on the tile. Below 48 pixels they would be thinner
            // than 0.75.
            for (int tooth = 0; tooth < 3; ++tooth) {
                const double x = (106 + tooth * 22) * k;
                p.Bone(x, 160 * k, x, 196 * k, 4 * k, {0.12, 0.06, 0.18}, 0);
            }
        }
        p.Save(assets / "icons" / ("marrowbeat-" + std::to_string(size) + ".png"));
    }
}

} // namespace Marrowbeat::Content
