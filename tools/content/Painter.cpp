/*
 * Draws shapes and outlined text with cairo on an ARGB surface that the object owns, and saves it
 * as PNG. Circle, Ellipse and RoundRect just add to cairo's current path; FillOutline, or cairo
 * calls made through cr(), then paint it and clear it. Callers work in drawing units throughout,
 * since the constructor scales the context to the pixel size. Colour and line width stay set in
 * the context, so code that strokes by itself should set its own.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Marrowbeat::Content {

Painter::Painter(int width, int height) : Painter(width, height, 1.0) {}

// Members are initialised in the order the class declares them: the pixel sizes must exist before
// the surface, and the surface before its context.
Painter::Painter(int width, int height, double density)
    : width_(width), height_(height), pixelWidth_(PixelSize(width, density)),
      pixelHeight_(PixelSize(height, density)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth_, pixelHeight_)),
      cr_(cairo_create(surface_)) {
    // The factors come from the rounded sizes, so the drawing fills the surface exactly. 101 units
    // at density 0.5 give 51 pixels and a factor of 51/101, not 0.5.
    if (pixelWidth_ != width_ || pixelHeight_ != height_)
        cairo_scale(cr_, static_cast<double>(pixelWidth_) / width_,
                    static_cast<double>(pixelHeight_) / height_);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

// 3 units at density 0.1 round to 0 and are raised to 1, so a surface keeps at least one pixel.
int Painter::PixelSize(int units, double density) {
    return std::max(1, static_cast<int>(std::lround(units * density)));
}

Painter::~Painter() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The clear operator makes the pixels transparent. Without the save and restore it would stay set
// and later drawing would erase instead of paint.
void Painter::Clear() {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Painter::Save(const std::filesystem::path &path) {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, path.string().c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

void Painter::SetColour(Rgb c, double alpha) {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
}

// The stroke is centred on the edge of the path: an outline of 6 lies 3 units outside the shape
// and covers 3 units of the fill. The first fill preserves the path because the stroke needs it
// again.
void Painter::FillOutline(Rgb fill, double outline, double alpha) {
    SetColour(fill, alpha);
    if (outline > 0) {
        cairo_fill_preserve(cr_);
        SetColour(kInk, alpha);
        cairo_set_line_width(cr_, outline);
        cairo_stroke(cr_);
    } else {
        cairo_fill(cr_);
    }
}

void Painter::Bone(double x1, double y1, double x2, double y2, double thickness, Rgb colour,
                   double outline) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    // The outline is a wider ink line laid beneath: thickness 10 with outline 2 strokes 14 wide,
    // so 2 units show on each side and around the round ends.
    if (outline > 0) {
        SetColour(kInk);
        cairo_set_line_width(cr_, thickness + 2 * outline);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        cairo_stroke(cr_);
    }
    SetColour(colour);
    cairo_set_line_width(cr_, thickness);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
}

void Painter::CartoonBone(double x1, double y1, double x2, double y2, double thickness, Rgb colour,
                          double outline) {
    const double len = std::hypot(x2 - x1, y2 - y1);
    // (nx, ny) is the unit normal of the shaft, along which the knobs are set apart. The small
    // minimum avoids a division by zero when both ends coincide.
    const double nx = -(y2 - y1) / std::max(len, 1e-6), ny = (x2 - x1) / std::max(len, 1e-6);
    const double r = thickness * 0.55;
    // Paints the whole silhouette in one colour. It runs first grown in ink, then at true size in
    // the bone's colour, which hides the ink between knobs and shaft and leaves just the outer
    // rim. With thickness 10 the knobs have radius 5.5 and sit 4.4 to either side, so each pair
    // overlaps.
    auto shape = [&](double grow) {
        for (double side : {-1.0, 1.0}) {
            Circle(x1 + nx * side * r * 0.8, y1 + ny * side * r * 0.8, r + grow);
            Circle(x2 + nx * side * r * 0.8, y2 + ny * side * r * 0.8, r + grow);
        }
        cairo_fill(cr_);
        cairo_set_line_width(cr_, thickness + 2 * grow);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        cairo_stroke(cr_);
    };
    SetColour(kInk);
    shape(outline);
    SetColour(colour);
    shape(0);
}

void Painter::Circle(double x, double y, double r) {
    // A new sub-path keeps cairo from joining the arc to the previous point with a line, so
    // several circles can share one path.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
}

// The scale is undone before anything is stroked, so the outline keeps an even width all round.
// Neither radius may be zero, as cairo rejects a scale that cannot be inverted.
void Painter::Ellipse(double x, double y, double rx, double ry) {
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr_);
}

void Painter::RoundRect(double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap: 40 by 20 with radius 15
    // is drawn with 10, which gives half-round ends.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::VerticalGradient(double x, double y, double w, double h, Rgb top, Rgb bottom) {
    cairo_pattern_t *p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

double Painter::TextWidth(const std::string &text, double size, bool bold) {
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, text.c_str(), &ext);
    return ext.x_advance;
}

double Painter::TextInkWidth(const std::string &text, double size, double outline, bool bold) {
    cairo_save(cr_);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    // Measures a path without painting it. The path is cleared before and after because cairo's
    // save and restore do not cover it.
    cairo_new_path(cr_);
    cairo_move_to(cr_, 0, 0);
    cairo_text_path(cr_, text.c_str());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (outline > 0) {
        cairo_set_line_width(cr_, outline * 2);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_extents(cr_, &x1, &y1, &x2, &y2);
    } else {
        cairo_fill_extents(cr_, &x1, &y1, &x2, &y2);
    }
    cairo_new_path(cr_);
    cairo_restore(cr_);
    return x2 - x1;
}

void Painter::Text(const std::string &text, double x, double y, double size, Rgb fill,
                   double outline, bool bold, double alpha, double maxWidth) {
    // Fit on the inked width (glyph shapes plus the outline), not the advance: wide
    // letters and the outline reach past the advance at both ends.
    if (maxWidth > 0) {
        const double w = TextInkWidth(text, size, outline, bold);
        if (w > maxWidth)
            size *= maxWidth / w;
    }
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    // The bearing is where the ink starts relative to the pen, so it is subtracted when centring.
    // The baseline goes 0.36 of the size below y, about half the height of a capital: 18 units at
    // size 50.
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, text.c_str(), &ext);
    cairo_new_path(cr_);
    // Centred on the ink, so the outline has the same room on both sides.
    cairo_move_to(cr_, x - ext.x_bearing - ext.width / 2, y + size * 0.36);
    cairo_text_path(cr_, text.c_str());
    // The line is twice the outline wide because the fill, painted afterwards, covers its inner
    // half.
    if (outline > 0) {
        SetColour(kInk, alpha);
        cairo_set_line_width(cr_, outline * 2);
        // Round joins: mitred corners of letters like M, W and A spike far past the outline.
        cairo_save(cr_);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr_);
        cairo_restore(cr_);
    }
    SetColour(fill, alpha);
    cairo_fill(cr_);
}

// t = 0 gives a and t = 1 gives b; values beyond that range are not clamped.
Rgb Painter::Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Painter::Shade(Rgb a, double factor) {
    auto c = [&](double v) { return std::clamp(v * factor, 0.0, 1.0); };
    return {c(a.r), c(a.g), c(a.b)};
}

} // namespace Marrowbeat::Content
