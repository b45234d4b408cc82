// Drawing helpers over cairo in the game's art style: flat colours with bold dark outlines.
#pragma once

#include "ContentData.h"

#include <cairo.h>
#include <filesystem>
#include <string>

namespace Marrowbeat::Content {

class Painter final {
public:
    Painter(int width, int height);
    // Drawn in `width` × `height` units onto a surface `density` times as many pixels
    // across (rounded; at least one): a picture painted at the size it is shown. width()
    // and height() stay the drawing's units; pixelWidth() and pixelHeight() are the surface's.
    Painter(int width, int height, double density);
    // The pixels of `units` drawing units at that density.
    static int PixelSize(int units, double density);
    ~Painter();
    Painter(const Painter &) = delete;
    Painter &operator=(const Painter &) = delete;

    cairo_t *cr() const { return cr_; }
    cairo_surface_t *surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    void Clear();
    void Save(const std::filesystem::path &path);

    static constexpr Rgb kInk{0.08, 0.06, 0.1};

    void SetColour(Rgb c, double alpha = 1.0);
    // Fills the current path with `fill` and strokes it with the ink outline.
    void FillOutline(Rgb fill, double outline, double alpha = 1.0);
    void Bone(double x1, double y1, double x2, double y2, double thickness, Rgb colour,
              double outline);
    // A cartoon bone: a shaft with two knobs at each end.
    void CartoonBone(double x1, double y1, double x2, double y2, double thickness, Rgb colour,
                     double outline);
    void Circle(double x, double y, double r);
    void Ellipse(double x, double y, double rx, double ry);
    void RoundRect(double x, double y, double w, double h, double r);
    void VerticalGradient(double x, double y, double w, double h, Rgb top, Rgb bottom);
    // Bold text with an outline, centred on (x, y) (y is the middle of the capitals).
    // Shrinks the text to `maxWidth` pixels when that is given and the text is wider.
    void Text(const std::string &text, double x, double y, double size, Rgb fill, double outline,
              bool bold = true, double alpha = 1.0, double maxWidth = 0);
    double TextWidth(const std::string &text, double size, bool bold = true);
    // The width of the inked text: glyph shapes plus the outline drawn around them.
    double TextInkWidth(const std::string &text, double size, double outline, bool bold = true);

    static Rgb Mix(Rgb a, Rgb b, double t);
    static Rgb Shade(Rgb a, double factor);

private:
    int width_, height_;
    int pixelWidth_, pixelHeight_;
    cairo_surface_t *surface_;
    cairo_t *cr_;
};

} // namespace Marrowbeat::Content
