/*
 * Paints skeleton characters as vector drawings and writes each one's whole content folder.
 * Write() builds lists of Pose values, renders each pose through Draw(), packs the frames into a
 * sprite sheet and records matching clips, states and transitions in a controller; then it adds
 * two icons and character.json. Draw() works out the joints from the pose and paints from back to
 * front, calling DrawHead(), DrawProp() and, for "gf", DrawSpeaker(). Lengths are fractions of the
 * figure size or head radius, and y grows downwards.
 */
#include "CharacterArt.h"

#include "ContentJson.h"
#include "ControllerFile.h"
#include "ShownSize.h"
#include "SpriteSheet.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// The colour Tinted() pulls towards, so a missed note looks drained and bluish.
const Rgb kMissTint{0.42, 0.36, 0.78};
// Shared by the open mouth, the eye sockets and the nose. It does not go through Tinted(), so it
// stays the same on a miss.
const Rgb kSocket{0.1, 0.08, 0.14};

struct Vec {
    double x, y;
};

// Two-bone arm: elbow bent away from the body (side -1 left, +1 right).
Vec Elbow(Vec shoulder, Vec hand, double seg, double side) {
    double dx = hand.x - shoulder.x, dy = hand.y - shoulder.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // Both bones have length seg, so the reach is capped just short of 2 * seg and a slight bend
    // remains. hand is a local copy: the caller still draws the forearm to the hand it asked for,
    // which may then be longer than seg.
    double maxd = seg * 1.96;
    if (d > maxd) {
        hand.x = shoulder.x + dx / d * maxd;
        hand.y = shoulder.y + dy / d * maxd;
        dx = hand.x - shoulder.x;
        dy = hand.y - shoulder.y;
        d = maxd;
    }
    // Shoulder, elbow and hand form a triangle with two equal sides; this is the elbow's distance
    // from the middle of the shoulder-hand line. For d = 1.2 * seg it is sqrt(1 - 0.36) = 0.8 *
    // seg.
    double h = std::sqrt(std::max(0.0, seg * seg - d * d / 4));
    // The unit normal of the shoulder-hand line. The floor of 1e-6 avoids a division by zero when
    // the hand lies on the shoulder; the normal is then zero and the elbow falls on the same
    // point.
    double nx = -dy / std::max(d, 1e-6), ny = dx / std::max(d, 1e-6);
    // Of the two possible elbows, take the one on the body's outer side. With the hand level with
    // the shoulder nx is 0 and nothing flips: the elbow goes up for a hand to the left and down
    // for one to the right.
    if (nx * side < 0) {
        nx = -nx;
        ny = -ny;
    }
    return {(shoulder.x + hand.x) / 2 + nx * h, (shoulder.y + hand.y) / 2 + ny * h};
}

} // namespace

CharacterArt::CharacterArt(const CharacterInfo &info) : info_(info) {}

int CharacterArt::frameWidth() const {
    // Sizes are in design pixels, before the density of the sheet is applied. The hands, hats and
    // props have to fit inside these frames, since each pose is painted on a canvas of this size.
    return info_.kind == "bf" ? 340 : info_.kind == "gf" ? 400 : 420;
}
int CharacterArt::frameHeight() const {
    return info_.kind == "bf" ? 380 : info_.kind == "gf" ? 460 : 500;
}

// Turns a colour towards its own grey and then towards kMissTint, both in proportion to the pose's
// tint. A full miss (tint 1) uses 0.6 and 0.45; the scared pose with 0.35 uses 0.21 and about
// 0.16. A tint of 0 or less gives the colour back untouched.
Rgb CharacterArt::Tinted(Rgb c, const Pose &pose) const {
    if (pose.tint <= 0)
        return c;
    double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    Rgb g{grey, grey, grey};
    return Painter::Mix(Painter::Mix(c, g, pose.tint * 0.6), kMissTint, pose.tint * 0.45);
}

// Moves the origin to the head's centre and rotates by the tilt, so the features below, hat
// included, are placed in units of r and turn together. Features that show where the head looks
// are shifted by f. The order of painting is the order of overlap. The cairo state saved at the
// top is restored at the end, so an early return added in between would leave the caller's drawing
// shifted.
void CharacterArt::DrawHead(Painter &p, const Pose &pose, double x, double y, double r,
                            bool dead) const {
    cairo_t *cr = p.cr();
    const double f = facing();
    // The outline scales with the head but stays at least 2 wide; the icon's r of 52 gives 3.64.
    const double ol = std::max(2.0, r * 0.07);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, pose.tilt * M_PI / 180.0);
    const Rgb bone = Tinted(info_.bone, pose);
    // Jaw first, so the cranium overlaps it.
    const double jawOpen = pose.mouth * r * 0.32;
    // The top edge is fixed and only the height grows, so the jaw drops downwards. A mouth of 0.9
    // opens it by 0.288 * r.
    p.RoundRect(-r * 0.62 + f * r * 0.08, r * 0.38, r * 1.24, r * 0.5 + jawOpen, r * 0.22);
    p.FillOutline(Painter::Shade(bone, 0.92), ol);
    if (pose.mouth > 0.05) {
        // Centre and height both grow by half of jawOpen, which keeps the top at 0.44 * r while
        // the bottom moves down to 0.6 * r + jawOpen.
        p.Ellipse(f * r * 0.1, r * 0.52 + jawOpen * 0.5, r * 0.36, r * 0.08 + jawOpen * 0.5);
        p.FillOutline(kSocket, ol * 0.6);
    }
    // Cranium.
    p.Ellipse(0, -r * 0.08, r * 1.02, r * 0.92);
    p.FillOutline(bone, ol);
    // Cheek shading for depth.
    p.Ellipse(-f * r * 0.45, r * 0.28, r * 0.3, r * 0.14);
    // The patch lies on the side turned away from where the head faces, half transparent so the
    // bone shows through.
    p.SetColour(Painter::Shade(bone, 0.85), 0.6);
    cairo_fill(cr);
    // Eyes.
    const double eyeR = r * (pose.wide ? 0.3 : 0.25);
    for (int side = -1; side <= 1; side += 2) {
        // Both eyes slide 0.12 * r towards the facing side: for f = 1 they sit at -0.28 * r and
        // 0.52 * r. The tears further down use the same formula and have to move with it.
        double ex = side * r * 0.4 + f * r * 0.12;
        double ey = -r * 0.05;
        if (dead) {
            p.SetColour(Painter::kInk);
            cairo_set_line_width(cr, ol * 1.6);
            cairo_move_to(cr, ex - eyeR * 0.7, ey - eyeR * 0.7);
            cairo_line_to(cr, ex + eyeR * 0.7, ey + eyeR * 0.7);
            cairo_move_to(cr, ex + eyeR * 0.7, ey - eyeR * 0.7);
            cairo_line_to(cr, ex - eyeR * 0.7, ey + eyeR * 0.7);
            cairo_stroke(cr);
            continue;
        }
        p.Ellipse(ex, ey, eyeR, eyeR * (pose.frown ? 0.8 : 1.05));
        p.FillOutline(kSocket, ol * 0.5);
        // A wide pose enlarges the socket but shrinks the pupil, which reads as fright. The pupil
        // and its highlight lean towards the facing side.
        p.Circle(ex + f * eyeR * 0.3, ey - eyeR * 0.1, eyeR * (pose.wide ? 0.28 : 0.38));
        p.SetColour(Tinted(info_.eyes, pose));
        cairo_fill(cr);
        p.Circle(ex + f * eyeR * 0.38, ey - eyeR * 0.25, eyeR * 0.12);
        p.SetColour({1, 1, 1});
        cairo_fill(cr);
        if (pose.frown) {
            p.SetColour(Painter::kInk);
            cairo_set_line_width(cr, ol);
            // The side term lifts the brow's inner end. For the left eye the outer end is 1.0 *
            // eyeR above the eye's centre and the inner end 1.5, and the right eye mirrors that,
            // so a frown looks worried, not angry.
            cairo_move_to(cr, ex - eyeR, ey - eyeR * 1.25 - side * eyeR * 0.25);
            cairo_line_to(cr, ex + eyeR, ey - eyeR * 1.25 + side * eyeR * 0.25);
            cairo_stroke(cr);
        }
    }
    // Nose.
    cairo_move_to(cr, f * r * 0.14, r * 0.16);
    cairo_line_to(cr, f * r * 0.14 - r * 0.09, r * 0.3);
    cairo_line_to(cr, f * r * 0.14 + r * 0.09, r * 0.3);
    cairo_close_path(cr);
    p.FillOutline(kSocket, ol * 0.4);
    // Teeth line.
    p.SetColour(Painter::kInk);
    cairo_set_line_width(cr, ol * 0.7);
    const double ty = r * 0.45;
    cairo_move_to(cr, -r * 0.42 + f * r * 0.1, ty);
    // y grows downwards, so control points above ty arch the line and turn the corners down, while
    // points below it make a smile.
    if (pose.frown || dead)
        cairo_curve_to(cr, -r * 0.1, ty - r * 0.08, r * 0.1, ty - r * 0.08, r * 0.42 + f * r * 0.1,
                       ty);
    else
        cairo_curve_to(cr, -r * 0.1, ty + r * 0.06, r * 0.1, ty + r * 0.06, r * 0.42 + f * r * 0.1,
                       ty);
    cairo_stroke(cr);
    // Five short strokes, 0.15 * r apart, gathered in one path and stroked together below.
    for (int i = -2; i <= 2; ++i) {
        double tx = i * r * 0.15 + f * r * 0.1;
        cairo_move_to(cr, tx, ty - r * 0.06);
        cairo_line_to(cr, tx, ty + r * 0.07);
    }
    cairo_stroke(cr);
    if (dead) {
        // A crack across the cranium.
        cairo_move_to(cr, -r * 0.2, -r * 0.95);
        cairo_line_to(cr, -r * 0.05, -r * 0.6);
        cairo_line_to(cr, -r * 0.25, -r * 0.4);
        cairo_line_to(cr, -r * 0.1, -r * 0.25);
        cairo_stroke(cr);
    }
    // Painted after the face so it covers the cranium, and before the sweat and tears so they stay
    // on top of it.
    DrawHat(p, r, pose);
    if (pose.sweat) {
        double sx = -f * r * 0.9, sy = -r * 0.4;
        cairo_move_to(cr, sx, sy - r * 0.2);
        cairo_curve_to(cr, sx + r * 0.14, sy, sx + r * 0.1, sy + r * 0.14, sx, sy + r * 0.14);
        cairo_curve_to(cr, sx - r * 0.1, sy + r * 0.14, sx - r * 0.14, sy, sx, sy - r * 0.2);
        p.FillOutline({0.55, 0.85, 1.0}, ol * 0.6);
    }
    if (pose.tears) {
        for (int side = -1; side <= 1; side += 2) {
            double ex = side * r * 0.4 + f * r * 0.12;
            p.RoundRect(ex - r * 0.06, r * 0.1, r * 0.12, r * 0.55, r * 0.06);
            p.FillOutline({0.45, 0.75, 1.0}, ol * 0.4, 0.9);
        }
    }
    cairo_restore(cr);
}

// Relies on the transform DrawHead() has set up: the origin is the head's centre and negative y is
// up. A hat name that matches no branch draws nothing. Hats painted in literal colours do not take
// the miss tint; only the parts in outfit or accent do.
void CharacterArt::DrawHat(Painter &p, double r, const Pose &pose) const {
    cairo_t *cr = p.cr();
    const double f = facing();
    const double ol = std::max(2.0, r * 0.07);
    const Rgb outfit = Tinted(info_.outfit, pose);
    const Rgb accent = Tinted(info_.accent, pose);
    const std::string &h = info_.hat;
    if (h == "cap") {
        cairo_move_to(cr, -r * 0.95, -r * 0.35);
        cairo_curve_to(cr, -r * 0.95, -r * 1.25, r * 0.95, -r * 1.25, r * 0.95, -r * 0.35);
        cairo_close_path(cr);
        p.FillOutline(outfit, ol);
        // A rectangle is placed by its left edge, so the brim needs two cases: from 0.3 * r to
        // 1.45 * r when facing right, and from -1.45 * r to -0.3 * r when facing left.
        p.RoundRect(f > 0 ? r * 0.3 : -r * 1.45, -r * 0.48, r * 1.15, r * 0.2, r * 0.1);
        p.FillOutline(Painter::Shade(outfit, 0.75), ol);
        p.Circle(0, -r * 0.78, r * 0.16);
        p.FillOutline(accent, ol * 0.7);
    } else if (h == "sailor") {
        p.RoundRect(-r * 0.85, -r * 0.95, r * 1.7, r * 0.45, r * 0.2);
        p.FillOutline({0.97, 0.97, 0.97}, ol);
        p.RoundRect(-r * 0.95, -r * 0.6, r * 1.9, r * 0.22, r * 0.1);
        p.FillOutline(outfit, ol);
    } else if (h == "spikes") {
        cairo_move_to(cr, -r * 0.95, -r * 0.4);
        for (int i = 0; i < 6; ++i) {
            double a = -r * 0.95 + i * r * 0.38;
            // Odd spikes end 0.2 * r lower than even ones, so the row looks ragged.
            cairo_line_to(cr, a + r * 0.19, -r * 1.45 + (i % 2) * r * 0.2);
            cairo_line_to(cr, a + r * 0.38, -r * 0.75);
        }
        cairo_close_path(cr);
        p.FillOutline(outfit, ol);
    } else if (h == "bow") {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, r * 0.45, -r * 0.85);
            cairo_line_to(cr, r * 0.45 + side * r * 0.45, -r * 1.2);
            cairo_line_to(cr, r * 0.45 + side * r * 0.45, -r * 0.5);
            cairo_close_path(cr);
            p.FillOutline(outfit, ol);
        }
        // The knot comes last, to cover the point where the two loops meet.
        p.Circle(r * 0.45, -r * 0.85, r * 0.14);
        p.FillOutline(accent, ol * 0.7);
        // Hair sweeping down the back.
    } else if (h == "scarf") {
        cairo_move_to(cr, -r * 0.9, -r * 0.45);
        cairo_curve_to(cr, -r * 0.9, -r * 1.3, r * 0.9, -r * 1.3, r * 0.9, -r * 0.45);
        cairo_close_path(cr);
        p.FillOutline(outfit, ol);
        p.Circle(0, -r * 1.12, r * 0.2);
        p.FillOutline(accent, ol);
    } else if (h == "pompadour") {
        cairo_move_to(cr, -r * 0.95, -r * 0.3);
        cairo_curve_to(cr, -r * 1.1, -r * 1.3, r * 0.2, -r * 1.5, r * 1.35 * f, -r * 1.05);
        cairo_curve_to(cr, r * 0.6, -r * 0.95, r * 0.9, -r * 0.6, r * 0.95, -r * 0.3);
        cairo_curve_to(cr, r * 0.4, -r * 0.7, -r * 0.4, -r * 0.7, -r * 0.95, -r * 0.3);
        p.FillOutline({0.12, 0.1, 0.16}, ol);
        p.SetColour({0.4, 0.35, 0.55});
        cairo_set_line_width(cr, ol * 0.8);
        cairo_move_to(cr, -r * 0.4, -r * 0.95);
        cairo_curve_to(cr, 0, -r * 1.2, r * 0.5 * f, -r * 1.2, r * 0.9 * f, -r * 1.05);
        cairo_stroke(cr);
    } else if (h == "tophat") {
        p.RoundRect(-r * 0.6, -r * 2.0, r * 1.2, r * 1.2, r * 0.08);
        p.FillOutline({0.12, 0.1, 0.14}, ol);
        p.RoundRect(-r * 0.6, -r * 1.1, r * 1.2, r * 0.2, 0);
        p.FillOutline(accent, ol * 0.7);
        // The brim is painted last and spans -0.92 * r to -0.74 * r, which hides the cylinder's
        // lower edge at -0.8 * r.
        p.RoundRect(-r * 1.05, -r * 0.92, r * 2.1, r * 0.18, r * 0.09);
        p.FillOutline({0.12, 0.1, 0.14}, ol);
    } else if (h == "hood") {
        cairo_move_to(cr, -r * 1.15, r * 0.7);
        cairo_curve_to(cr, -r * 1.35, -r * 1.0, -r * 0.4, -r * 1.45, 0, -r * 1.4);
        cairo_curve_to(cr, r * 0.5, -r * 1.45, r * 1.35, -r * 1.0, r * 1.15, r * 0.7);
        cairo_curve_to(cr, r * 0.9, -r * 0.2, -r * 0.9, -r * 0.2, -r * 1.15, r * 0.7);
        p.FillOutline(outfit, ol);
    } else if (h == "mohawk") {
        cairo_move_to(cr, -r * 0.5, -r * 0.8);
        for (int i = 0; i < 5; ++i) {
            double a = -r * 0.5 + i * r * 0.25;
            // The middle spike is the tallest: i = 2 reaches -1.7 * r, while i = 0 and i = 4 reach
            // -1.34 * r.
            cairo_line_to(cr, a + r * 0.12, -r * 1.7 + std::abs(i - 2) * r * 0.18);
            cairo_line_to(cr, a + r * 0.25, -r * 0.9);
        }
        cairo_close_path(cr);
        p.FillOutline(accent, ol);
    } else if (h == "crown") {
        cairo_move_to(cr, -r * 0.6, -r * 0.8);
        cairo_line_to(cr, -r * 0.7, -r * 1.45);
        cairo_line_to(cr, -r * 0.3, -r * 1.1);
        cairo_line_to(cr, 0, -r * 1.6);
        cairo_line_to(cr, r * 0.3, -r * 1.1);
        cairo_line_to(cr, r * 0.7, -r * 1.45);
        cairo_line_to(cr, r * 0.6, -r * 0.8);
        cairo_close_path(cr);
        p.FillOutline(accent, ol);
        p.Circle(0, -r * 1.0, r * 0.1);
        p.FillOutline(outfit, ol * 0.5);
    } else if (h == "beanie") {
        cairo_move_to(cr, -r * 0.95, -r * 0.4);
        cairo_curve_to(cr, -r * 0.95, -r * 1.35, r * 0.95, -r * 1.35, r * 0.95, -r * 0.4);
        cairo_close_path(cr);
        p.FillOutline(accent, ol);
        p.RoundRect(-r * 1.0, -r * 0.55, r * 2.0, r * 0.25, r * 0.1);
        p.FillOutline({0.96, 0.96, 0.96}, ol);
        p.Circle(0, -r * 1.2, r * 0.2);
        p.FillOutline({0.96, 0.96, 0.96}, ol);
    } else if (h == "helmet") {
        cairo_move_to(cr, -r * 1.0, -r * 0.35);
        cairo_curve_to(cr, -r * 1.0, -r * 1.4, r * 1.0, -r * 1.4, r * 1.0, -r * 0.35);
        cairo_close_path(cr);
        p.FillOutline({0.95, 0.75, 0.1}, ol);
        p.RoundRect(-r * 1.2, -r * 0.48, r * 2.4, r * 0.18, r * 0.09);
        p.FillOutline({0.85, 0.62, 0.08}, ol);
        p.RoundRect(-r * 0.1, -r * 1.15, r * 0.2, r * 0.7, r * 0.05);
        p.FillOutline({0.85, 0.62, 0.08}, ol * 0.6);
    } else if (h == "tricorn") {
        cairo_move_to(cr, -r * 1.3, -r * 0.55);
        cairo_curve_to(cr, -r * 0.8, -r * 1.6, r * 0.8, -r * 1.6, r * 1.3, -r * 0.55);
        cairo_curve_to(cr, r * 0.5, -r * 0.8, -r * 0.5, -r * 0.8, -r * 1.3, -r * 0.55);
        p.FillOutline({0.14, 0.12, 0.18}, ol);
        cairo_move_to(cr, -r * 1.1, -r * 0.62);
        cairo_curve_to(cr, -r * 0.5, -r * 0.85, r * 0.5, -r * 0.85, r * 1.1, -r * 0.62);
        p.SetColour(accent);
        cairo_set_line_width(cr, ol);
        cairo_stroke(cr);
    } else if (h == "headband") {
        p.RoundRect(-r * 1.0, -r * 0.65, r * 2.0, r * 0.24, r * 0.1);
        p.FillOutline(accent, ol);
        // The loose end of the band trails on the side away from the facing direction.
        cairo_move_to(cr, -f * r * 0.95, -r * 0.55);
        cairo_line_to(cr, -f * r * 1.45, -r * 0.3);
        cairo_line_to(cr, -f * r * 1.35, -r * 0.62);
        cairo_close_path(cr);
        p.FillOutline(accent, ol);
    } else if (h == "straw") {
        p.Ellipse(0, -r * 0.62, r * 1.5, r * 0.26);
        p.FillOutline({0.92, 0.8, 0.42}, ol);
        // The crown is painted over the brim, so the brim seems to pass behind it.
        cairo_move_to(cr, -r * 0.7, -r * 0.65);
        cairo_curve_to(cr, -r * 0.7, -r * 1.35, r * 0.7, -r * 1.35, r * 0.7, -r * 0.65);
        cairo_close_path(cr);
        p.FillOutline({0.95, 0.84, 0.46}, ol);
        p.RoundRect(-r * 0.7, -r * 0.86, r * 1.4, r * 0.16, 0);
        p.FillOutline(accent, ol * 0.6);
    } else if (h == "jester") {
        for (int side = -1; side <= 1; side += 2) {
            // Each half starts on the opposite side of the head and sweeps over to its own tip, so
            // the halves cross on top. The right half, in the accent colour, is painted second and
            // lies above.
            cairo_move_to(cr, -r * 0.85 * side, -r * 0.5);
            cairo_curve_to(cr, -r * 0.9 * side, -r * 1.4, side * r * 0.2, -r * 1.2, side * r * 1.35,
                           -r * 1.35);
            cairo_curve_to(cr, side * r * 0.8, -r * 0.9, side * r * 0.4, -r * 0.7, 0, -r * 0.7);
            cairo_close_path(cr);
            p.FillOutline(side < 0 ? outfit : accent, ol);
            p.Circle(side * r * 1.35, -r * 1.35, r * 0.14);
            p.FillOutline({0.95, 0.85, 0.2}, ol * 0.6);
        }
    }
}

// x is the middle of the box and groundY its bottom edge; the box rises by h from there. A crate
// differs only in its colour and slats and has the same two cones.
void CharacterArt::DrawSpeaker(Painter &p, const Pose &pose, double x, double groundY, double w,
                               double h) const {
    cairo_t *cr = p.cr();
    const double ol = std::max(3.0, w * 0.02);
    const bool crate = info_.prop == "crate";
    p.RoundRect(x - w / 2, groundY - h, w, h, w * 0.05);
    p.FillOutline(crate ? Rgb{0.55, 0.36, 0.2} : Rgb{0.17, 0.15, 0.22}, ol);
    if (crate) {
        p.SetColour({0.38, 0.24, 0.12});
        cairo_set_line_width(cr, ol);
        // Slats at one, two and three quarters of the height, kept 4 units away from the sides.
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, x - w / 2 + 4, groundY - h * i / 4.0);
            cairo_line_to(cr, x + w / 2 - 4, groundY - h * i / 4.0);
        }
        cairo_stroke(cr);
    }
    for (int side = -1; side <= 1; side += 2) {
        double cx = x + side * w * 0.24, cy = groundY - h * 0.5;
        // The cones swell on the beat: a pulse of 1 makes the radius 8 % larger, from 0.33 * h to
        // about 0.356 * h.
        double rr = h * 0.33 * (1.0 + pose.speakerPulse * 0.08);
        p.Circle(cx, cy, rr);
        p.FillOutline({0.3, 0.28, 0.36}, ol);
        p.Circle(cx, cy, rr * 0.45);
        p.FillOutline(Tinted(info_.accent, pose), ol * 0.7);
    }
}

// hx and hy are the hand and fig the figure's size. Draw() calls this for both arms, and front is
// true only for the arm nearer the audience, so one prop is drawn, not two. A prop without a
// branch here, such as "crate", leaves the hand empty.
void CharacterArt::DrawProp(Painter &p, const Pose &pose, double hx, double hy, double fig,
                            bool front) const {
    cairo_t *cr = p.cr();
    const double ol = std::max(2.0, fig * 0.012);
    const std::string &prop = info_.prop;
    const Rgb accent = Tinted(info_.accent, pose);
    if (!front)
        return;
    if (prop == "mic") {
        p.Bone(hx, hy, hx, hy + fig * 0.08, fig * 0.025, {0.2, 0.2, 0.25}, ol);
        p.Circle(hx, hy - fig * 0.015, fig * 0.03);
        p.FillOutline({0.55, 0.55, 0.6}, ol);
    } else if (prop == "cane") {
        p.Bone(hx, hy, hx + fig * 0.02, hy + fig * 0.35, fig * 0.018, {0.25, 0.12, 0.08}, ol);
        p.Circle(hx, hy - fig * 0.01, fig * 0.025);
        p.FillOutline(accent, ol);
    } else if (prop == "lantern") {
        p.Bone(hx, hy, hx, hy + fig * 0.05, fig * 0.008, Painter::kInk, 0);
        p.RoundRect(hx - fig * 0.04, hy + fig * 0.05, fig * 0.08, fig * 0.1, fig * 0.02);
        p.FillOutline(Painter::Mix(accent, {1, 1, 0.8}, 0.4), ol);
    } else if (prop == "guitar") {
        p.Ellipse(hx, hy + fig * 0.04, fig * 0.08, fig * 0.06);
        p.FillOutline(accent, ol);
        p.Bone(hx, hy + fig * 0.04, hx + facing() * fig * 0.2, hy - fig * 0.06, fig * 0.02,
               {0.25, 0.2, 0.2}, ol);
    } else if (prop == "fan") {
        cairo_move_to(cr, hx, hy);
        // Negative angles point up here, so the fan opens above the hand. It spans 0.6 of a half
        // turn, 108 degrees.
        cairo_arc(cr, hx, hy, fig * 0.1, -M_PI * 0.95, -M_PI * 0.35);
        cairo_close_path(cr);
        p.FillOutline(accent, ol);
    } else if (prop == "bell") {
        cairo_move_to(cr, hx - fig * 0.04, hy + fig * 0.08);
        cairo_curve_to(cr, hx - fig * 0.04, hy - fig * 0.02, hx + fig * 0.04, hy - fig * 0.02,
                       hx + fig * 0.04, hy + fig * 0.08);
        cairo_close_path(cr);
        p.FillOutline({0.95, 0.8, 0.25}, ol);
    } else if (prop == "hammer") {
        p.Bone(hx, hy + fig * 0.05, hx, hy - fig * 0.2, fig * 0.02, {0.45, 0.3, 0.18}, ol);
        p.RoundRect(hx - fig * 0.07, hy - fig * 0.26, fig * 0.14, fig * 0.07, fig * 0.01);
        p.FillOutline({0.5, 0.52, 0.56}, ol);
    } else if (prop == "anchor") {
        p.Bone(hx, hy, hx, hy + fig * 0.2, fig * 0.018, {0.35, 0.38, 0.42}, ol);
        // Drops any current point, which cairo_arc_negative would otherwise join to the arc with a
        // straight line.
        cairo_new_path(cr);
        // Running backwards from 0.95 to 0.05 of pi passes through the bottom of the circle, which
        // gives the upturned hook.
        cairo_arc_negative(cr, hx, hy + fig * 0.13, fig * 0.07, M_PI * 0.95, M_PI * 0.05);
        p.SetColour(Painter::kInk);
        cairo_set_line_width(cr, fig * 0.018 + 2 * ol);
        // The path is stroked twice, first wide in ink and then narrower in grey, leaving an ink
        // border of ol on each side. The preserving call keeps the path for the second stroke.
        cairo_stroke_preserve(cr);
        p.SetColour({0.35, 0.38, 0.42});
        cairo_set_line_width(cr, fig * 0.018);
        cairo_stroke(cr);
    } else if (prop == "gloves") {
        p.Circle(hx, hy, fig * 0.045);
        p.FillOutline(Tinted(info_.outfit, pose), ol);
    } else if (prop == "pitchfork") {
        p.Bone(hx, hy + fig * 0.25, hx, hy - fig * 0.2, fig * 0.016, {0.5, 0.35, 0.2}, ol);
        for (int i = -1; i <= 1; ++i)
            p.Bone(hx + i * fig * 0.03, hy - fig * 0.2, hx + i * fig * 0.03, hy - fig * 0.3,
                   fig * 0.01, {0.6, 0.62, 0.66}, ol * 0.7);
    } else if (prop == "mask") {
        p.Ellipse(hx, hy - fig * 0.02, fig * 0.045, fig * 0.055);
        p.FillOutline(accent, ol);
    }
}

// x0 is the figure's middle and groundY the line it stands on. Joints follow from the feet up:
// hips from the ground, shoulders from the hips, head and hands from the shoulders. Painting goes
// from legs and far arm through torso, neck and head to the near arm, so the near hand and its
// prop lie over the face.
void CharacterArt::Draw(Painter &p, const Pose &pose, double x0, double groundY, double fig) const {
    cairo_t *cr = p.cr();
    const double f = facing();
    const double ol = std::max(3.0, fig * 0.014);
    const Rgb bone = Tinted(info_.bone, pose);
    const Rgb outfit = Tinted(info_.outfit, pose);
    const Rgb accent = Tinted(info_.accent, pose);
    // A shake moves the entire drawing, the speaker too, since everything below starts from x.
    const double x = x0 + pose.shake;

    double ground = groundY;
    if (info_.kind == "gf") {
        // She dances on top of her speaker.
        const double sw = fig * 0.7, sh = fig * 0.3;
        DrawSpeaker(p, pose, x, groundY, sw, sh);
        // The speaker's top becomes the ground, less 2 % so the feet overlap the box. This needs
        // the full fig, so it comes before the reduction to 72 %. With fig = 395.6 the feet rise
        // by about 110.8 and the body is then drawn at about 284.8.
        ground = groundY - sh + fig * 0.02;
        fig *= 0.72;
    }
    // Lifts feet and body together; the speaker is already painted and stays down.
    ground -= pose.bob * fig;

    const double legLen = fig * 0.3;
    // A squash lowers the hips while the feet stay put. At 0.55, the downward note, the hips stand
    // at about 0.226 * fig instead of 0.3, and the torso below shrinks a little as well.
    const double hipY = ground - legLen * (1.0 - 0.45 * pose.squash);
    const double torso = fig * 0.28 * (1.0 - 0.15 * pose.squash);
    // The feet stay, the hips take about a third of the lean and the shoulders all of it, so the
    // body bends instead of sliding. A lean of -0.09 moves the shoulders by 0.09 * fig to the left
    // and the hips by about 0.03.
    const double hipX = x + pose.lean * fig * 0.35;
    const double shoulderX = x + pose.lean * fig;
    const double shoulderY = hipY - torso;
    const double tw = fig * 0.24 * info_.width;
    const double headR = fig * 0.145;
    const double boneW = fig * 0.04;
    const double arm = fig * 0.16;
    const bool gloves = info_.prop == "gloves";

    // Legs and shoes.
    for (int side = -1; side <= 1; side += 2) {
        double hx = hipX + side * tw * 0.28;
        double fx = x + side * tw * 0.42;
        // Knees bow outwards more the deeper the squash: 0.012 * fig when standing, 0.034 at a
        // squash of 0.55.
        double kneeX = (hx + fx) / 2 + side * fig * 0.04 * (0.3 + pose.squash);
        double kneeY = (hipY + ground) / 2;
        p.Bone(hx, hipY, kneeX, kneeY, boneW, bone, ol);
        p.Bone(kneeX, kneeY, fx, ground - fig * 0.02, boneW, bone, ol);
        // The shoe is painted after the shin to cover its end, with the toe pushed towards the
        // facing side.
        p.Ellipse(fx + f * fig * 0.025, ground - fig * 0.025, fig * 0.07, fig * 0.035);
        p.FillOutline(info_.kind == "gf" ? accent : Painter::Shade(outfit, 0.6), ol);
    }
    // Pelvis.
    p.Ellipse(hipX, hipY, tw * 0.42, fig * 0.04);
    p.FillOutline(bone, ol);

    auto shoulder = [&](int side) {
        return Vec{shoulderX + side * tw * 0.5, shoulderY + fig * 0.02};
    };
    // Pose hands are offsets from the shoulder in fractions of fig, with positive y meaning up,
    // hence the minus. The idle value of -0.27 puts the hand 0.27 * fig below the shoulder. Since
    // they hang on the shoulder, the hands follow lean and squash by themselves.
    auto hand = [&](int side) {
        double hx = side < 0 ? pose.handLx : pose.handRx;
        double hy = side < 0 ? pose.handLy : pose.handRy;
        Vec s = shoulder(side);
        return Vec{s.x + hx * fig, s.y - hy * fig};
    };
    // The arm away from the audience is drawn behind the body.
    const int backSide = f > 0 ? -1 : 1;
    auto drawArm = [&](int side) {
        Vec s = shoulder(side), h = hand(side);
        // Each bone is 0.16 * fig long, and passing side makes the elbow bend outwards.
        Vec e = Elbow(s, h, arm, side);
        Rgb sleeve = outfit;
        p.Bone(s.x, s.y, e.x, e.y, boneW * 1.5, sleeve, ol);
        p.Bone(e.x, e.y, h.x, h.y, boneW * 0.9, bone, ol);
        p.Circle(h.x, h.y, gloves ? fig * 0.05 : fig * 0.03);
        p.FillOutline(gloves ? outfit : bone, ol);
        if (pose.peace && side != backSide) {
            p.Bone(h.x, h.y, h.x - fig * 0.02, h.y - fig * 0.07, boneW * 0.45, bone, ol * 0.7);
            p.Bone(h.x, h.y, h.x + fig * 0.025, h.y - fig * 0.07, boneW * 0.45, bone, ol * 0.7);
        }
        DrawProp(p, pose, h.x, h.y, fig, side != backSide);
    };
    drawArm(backSide);

    // Torso: a ribcage inside an open jacket (or a dress for the bopping character).
    if (info_.kind == "gf") {
        cairo_move_to(cr, shoulderX - tw * 0.45, shoulderY);
        cairo_line_to(cr, shoulderX + tw * 0.45, shoulderY);
        cairo_line_to(cr, hipX + tw * 0.75, hipY + fig * 0.06);
        cairo_line_to(cr, hipX - tw * 0.75, hipY + fig * 0.06);
        cairo_close_path(cr);
        p.FillOutline(outfit, ol);
    }
    p.RoundRect(shoulderX - tw * 0.5, shoulderY, tw, torso + fig * 0.02, tw * 0.25);
    p.FillOutline(info_.kind == "gf" ? outfit : bone, ol);
    if (info_.kind != "gf") {
        p.SetColour(Painter::kInk);
        cairo_set_line_width(cr, ol * 0.7);
        for (int i = 1; i <= 3; ++i) {
            // Ribs at roughly 22, 44 and 67 % of the torso. They go down before the jacket, whose
            // two halves leave the middle open so the ribs show.
            double ry = shoulderY + torso * i / 4.5;
            cairo_move_to(cr, shoulderX - tw * 0.3, ry);
            cairo_curve_to(cr, shoulderX - tw * 0.1, ry + fig * 0.015, shoulderX + tw * 0.1,
                           ry + fig * 0.015, shoulderX + tw * 0.3, ry);
        }
        cairo_move_to(cr, shoulderX, shoulderY + fig * 0.01);
        cairo_line_to(cr, shoulderX, shoulderY + torso * 0.85);
        cairo_stroke(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, shoulderX + side * tw * 0.5, shoulderY);
            cairo_line_to(cr, shoulderX + side * tw * 0.18, shoulderY);
            cairo_line_to(cr, hipX + side * tw * 0.28, hipY);
            cairo_line_to(cr, hipX + side * tw * 0.52, hipY);
            cairo_close_path(cr);
            p.FillOutline(outfit, ol);
        }
        // The belt covers the lower edges of both jacket halves.
        p.RoundRect(hipX - tw * 0.52, hipY - fig * 0.035, tw * 1.04, fig * 0.05, fig * 0.02);
        p.FillOutline(Painter::Shade(outfit, 0.7), ol);
    } else {
        p.Circle(shoulderX, shoulderY + torso * 0.35, fig * 0.03);
        p.FillOutline(accent, ol * 0.7);
    }

    // Neck and head.
    p.Bone(shoulderX, shoulderY, shoulderX, shoulderY - fig * 0.04, boneW * 1.1, bone, ol);
    if (info_.kind == "gf") {
        // Long hair behind the head.
        cairo_save(cr);
        // The same pivot and tilt as the DrawHead() call below; if one changes, the other has to
        // follow, or hair and head come apart.
        cairo_translate(cr, shoulderX, shoulderY - headR * 0.95);
        cairo_rotate(cr, pose.tilt * M_PI / 180);
        cairo_move_to(cr, -headR * 1.05, -headR * 0.2);
        cairo_curve_to(cr, -headR * 1.4, headR * 1.0, -headR * 0.9, headR * 1.3, -headR * 0.4,
                       headR * 1.1);
        cairo_line_to(cr, headR * 0.4, headR * 1.1);
        cairo_curve_to(cr, headR * 0.9, headR * 1.3, headR * 1.4, headR * 1.0, headR * 1.05,
                       -headR * 0.2);
        cairo_curve_to(cr, headR, -headR * 1.3, -headR, -headR * 1.3, -headR * 1.05, -headR * 0.2);
        p.FillOutline(Tinted({0.45, 0.18, 0.3}, pose), ol);
        cairo_restore(cr);
    }
    DrawHead(p, pose, shoulderX, shoulderY - headR * 0.95, headR, false);
    // The near arm comes last, so a hand raised to the mouth is not hidden by the head.
    drawArm(-backSide);
}

// Writes the sheet, controller.json, both icons and character.json into characters/<name>,
// creating the folder if needed. The kind decides the frame size, the poses and the state names.
// Throws when character.json cannot be written.
void CharacterArt::Write(const std::filesystem::path &assets) const {
    const auto folder = assets / "characters" / info_.name;
    std::filesystem::create_directories(folder);
    // The figure size that follows derives from the frame height: 380 * 0.84 = 319.2 for bf and
    // 460 * 0.86 = 395.6 for gf. An opponent of height 1.0 gets 500 * 0.8 * 0.8 = 320, and from
    // 1.25 upwards the size stays at 400.
    const int fw = frameWidth(), fh = frameHeight();
    // Figures fill their frames; the tallest opponents leave room for their hats.
    const double fig = info_.kind == "gf"   ? fh * 0.86
                       : info_.kind == "bf" ? fh * 0.84
                                            : fh * 0.8 * std::min(1.0, info_.height / 1.25);
    // Singers stand unscaled on the stage: the sheet is painted at the size they are shown,
    // and its clips say how many of its pixels make a world unit.
    const double density = ShownDensity(1.0);
    // A denser sheet has proportionally more pixels to the unit, so the singer's size on the stage
    // does not change with the density.
    const double pixelsPerUnit = kDesignPixelsPerUnit * density;
    SpriteSheet sheet(Painter::PixelSize(fw, density), Painter::PixelSize(fh, density));
    ControllerFile ctl;

    auto render = [&](const std::vector<Pose> &poses) {
        // These are raw surfaces taken from the painters, so the painters are returned with them
        // and have to live until the sheet has taken the frames in. Holding them by unique_ptr
        // keeps each painter in place while the vector grows.
        std::vector<cairo_surface_t *> frames;
        std::vector<std::unique_ptr<Painter>> painters;
        for (const auto &pose : poses) {
            painters.push_back(std::make_unique<Painter>(fw, fh, density));
            // The feet stand 6 design pixels above the lower edge, leaving room for the outline.
            Draw(*painters.back(), pose, fw / 2.0, fh - 6.0, fig);
            frames.push_back(painters.back()->surface());
        }
        return std::make_pair(std::move(painters), frames);
    };
    auto anim = [&](const std::string &frameName, const std::string &clip,
                    const std::vector<Pose> &poses, double fps, bool loop) {
        auto [painters, frames] = render(poses);
        // The sheet hands back the names it gave the frames, and the clip is built from exactly
        // those, so the two files cannot disagree.
        auto names = sheet.AddAnimation(frameName, frames);
        ctl.FrameClip(clip, "sheet.xml", names, fps, loop, pixelsPerUnit);
    };

    const double f = facing();
    Pose idle;
    idle.handLx = -0.06;
    idle.handRx = 0.06;
    idle.handLy = -0.27;
    idle.handRy = -0.27;
    // The singing hand holds the prop near the mouth.
    auto singBase = [&]() {
        // The hand nearer the audience, left when f is negative and right otherwise, goes up to
        // the mouth, matching the arm on which Draw() puts the prop. The other hand is left free
        // for sing() to point with.
        Pose s = idle;
        s.mouth = 0.9;
        if (f < 0) {
            s.handLx = 0.02;
            s.handLy = 0.1;
        } else {
            s.handRx = -0.02;
            s.handRy = 0.1;
        }
        return s;
    };
    // One beat of swaying to the side given by dir. The body dips for two frames, rises and ends
    // upright with a smaller tilt. The hands ride along: at the deepest squash of 0.3 they are at
    // -0.25 + 0.06 = -0.19.
    auto dance = [&](double dir) {
        std::vector<Pose> v;
        const double squash[4] = {0.22, 0.3, 0.12, 0.0};
        for (int i = 0; i < 4; ++i) {
            Pose d = idle;
            d.squash = squash[i];
            d.tilt = dir * (i < 3 ? 7.0 : 3.0);
            d.lean = dir * 0.02 * (i < 3 ? 1 : 0.5);
            d.handLy = -0.25 + squash[i] * 0.2;
            d.handRy = -0.25 + squash[i] * 0.2;
            v.push_back(d);
        }
        return v;
    };
    // Two frames per note: the full gesture, then the same eased to 85 %. A lean of -0.09 becomes
    // -0.0765. Lanes run left, down, up, right, as in the name tables below. Left and right lean
    // towards that side of the picture whichever way the character faces, while down and up tilt
    // by f.
    auto sing = [&](int lane, bool miss) {
        std::vector<Pose> v;
        for (int i = 0; i < 2; ++i) {
            Pose s = singBase();
            const double k = i == 0 ? 1.0 : 0.85;
            if (lane == 0) {
                s.lean = -0.09 * k;
                s.tilt = -13 * k;
                (f < 0 ? s.handRx : s.handLx) = -0.28 * k;
                (f < 0 ? s.handRy : s.handLy) = 0.0;
            } else if (lane == 1) {
                s.squash = 0.55 * k;
                s.tilt = 10 * f;
                s.lean = 0.03 * f;
                (f < 0 ? s.handRx : s.handLx) = 0.22 * -f;
                (f < 0 ? s.handRy : s.handLy) = -0.24;
            } else if (lane == 2) {
                s.bob = 0.04 * k;
                s.tilt = -12 * f;
                (f < 0 ? s.handRy : s.handLy) = 0.36 * k;
                (f < 0 ? s.handRx : s.handLx) = -0.02 * f;
            } else {
                s.lean = 0.09 * k;
                s.tilt = 13 * k;
                (f < 0 ? s.handRx : s.handLx) = 0.28 * k;
                (f < 0 ? s.handRy : s.handLy) = 0.0;
            }
            // Keeps the lane's gesture and replaces only the expression. The shake is in design
            // pixels, not a fraction of fig, and changes sign between the frames so the figure
            // jolts.
            if (miss) {
                s.tint = 1.0;
                s.mouth = 0.3;
                s.frown = true;
                s.sweat = true;
                s.shake = i == 0 ? -4 : 3;
            }
            v.push_back(s);
        }
        return v;
    };
    // Indexed by lane, the first for state names and the second for clip names; both must keep the
    // order that sing() uses.
    static const char *kLane[4] = {"Left", "Down", "Up", "Right"};
    static const char *kClipLane[4] = {"left", "down", "up", "right"};

    if (info_.kind == "bf" || info_.kind == "enemy") {
        const bool bf = info_.kind == "bf";
        // State names differ between the player and the opponents, but the clip names are shared.
        // What starts an animation uses the states; the overrideClips list in character.json uses
        // the clips.
        const std::string staticState = bf ? "Bf-Idle-static" : "Idle-Static";
        const std::string danceL = bf ? "Bf-Dance-Left" : "Enemy Dance Left";
        const std::string danceR = bf ? "Bf-Dance-Right" : "Enemy Dance Right";
        ctl.Bool("ShouldMove", true);
        anim(staticState, "idle-static", {idle}, 24, false);
        anim(danceL, "idle-left", dance(-1), 24, false);
        anim(danceR, "idle-right", dance(1), 24, false);
        ctl.State(staticState, "idle-static");
        ctl.State(danceL, "idle-left");
        ctl.State(danceR, "idle-right");
        for (int lane = 0; lane < 4; ++lane) {
            std::string state = std::string(bf ? "BF Sing " : "Enemy Sing ") + kLane[lane];
            anim(state, std::string("sing-") + kClipLane[lane], sing(lane, false), 24, false);
            ctl.State(state, std::string("sing-") + kClipLane[lane]);
        }
        if (bf) {
            // Only the player gets miss animations.
            for (int lane = 0; lane < 4; ++lane) {
                std::string state = std::string("BF Sing ") + kLane[lane] + " Miss";
                anim(state, std::string("miss-") + kClipLane[lane], sing(lane, true), 24, false);
                ctl.State(state, std::string("miss-") + kClipLane[lane]);
            }
            Pose peace = idle;
            peace.peace = true;
            peace.mouth = 0.5;
            (f < 0 ? peace.handRx : peace.handLx) = 0.12 * -f;
            (f < 0 ? peace.handRy : peace.handLy) = 0.3;
            Pose peace2 = peace;
            peace2.tilt = 6;
            anim("Bf-Peace", "peace", {peace, peace2}, 12, false);
            ctl.State("Bf-Peace", "peace");
        } else {
            Pose point = idle;
            point.mouth = 0.7;
            point.lean = 0.03;
            point.tilt = 5;
            point.handRx = 0.3;
            point.handRy = 0.05;
            Pose point2 = point;
            point2.handRx = 0.28;
            point2.mouth = 0.4;
            anim("accedeDial", "accede", {point, point2}, 12, false);
            ctl.State("accedeDial", "accede");
        }
        ctl.Default(staticState);
        // ShouldMove picks the side: true leads to the left dance and false to the right, from the
        // static state as well as between the two dances. Flipping the flag on each beat thus
        // makes the character sway.
        ctl.Transition(staticState, danceL, {{"ShouldMove", "if"}});
        ctl.Transition(staticState, danceR, {{"ShouldMove", "ifnot"}});
        ctl.Transition(danceL, danceR, {{"ShouldMove", "ifnot"}});
        ctl.Transition(danceR, danceL, {{"ShouldMove", "if"}});
    } else {
        // The bopping character.
        auto gfDance = [&](double dir) {
            std::vector<Pose> v;
            const double squash[4] = {0.2, 0.28, 0.1, 0.0};
            for (int i = 0; i < 4; ++i) {
                Pose d = idle;
                d.squash = squash[i];
                d.tilt = dir * 9.0;
                d.lean = dir * 0.04;
                // The cones jump on the first frame, by 8 %, then by 4.8 %, and rest for the other
                // two.
                d.speakerPulse = i == 0 ? 1.0 : i == 1 ? 0.6 : 0.0;
                d.handLx = -0.2;
                d.handRx = 0.2;
                // The hand on the side danced to is raised and the other one lowered.
                d.handLy = dir < 0 ? 0.1 : -0.2;
                d.handRy = dir < 0 ? -0.2 : 0.1;
                v.push_back(d);
            }
            return v;
        };
        ctl.Bool("IsLeft", false);
        anim("Gf-Dance-Right", "dance-right", gfDance(1), 24, false);
        anim("Gf-Dance-Left", "dance-left", gfDance(-1), 24, false);
        std::vector<Pose> cry;
        for (int i = 0; i < 6; ++i) {
            Pose c = idle;
            c.tears = true;
            c.frown = true;
            c.mouth = 0.5;
            c.squash = 0.15;
            // The head rocks from side to side; six frames at 12 a second last half a second.
            c.tilt = i % 2 ? 4 : -4;
            c.handLx = 0.05;
            c.handRx = -0.05;
            c.handLy = 0.12;
            c.handRy = 0.12;
            cry.push_back(c);
        }
        anim("Gf-Cry", "cry", cry, 12, false);
        std::vector<Pose> scared;
        for (int i = 0; i < 2; ++i) {
            Pose s = idle;
            s.wide = true;
            s.mouth = 0.6;
            s.shake = i ? 4 : -4;
            s.handLx = -0.1;
            s.handRx = 0.1;
            s.handLy = 0.2;
            s.handRy = 0.2;
            scared.push_back(s);
        }
        anim("Scared", "scared", scared, 16, true);
        std::vector<Pose> gfScared;
        for (int i = 0; i < 2; ++i) {
            Pose s = idle;
            s.wide = true;
            s.frown = true;
            s.tint = 0.35;
            s.squash = 0.3;
            s.shake = i ? 2 : -2;
            s.handLx = 0.12;
            s.handRx = -0.12;
            s.handLy = -0.05;
            s.handRy = -0.05;
            gfScared.push_back(s);
        }
        anim("GfScared", "gf-scared", gfScared, 12, true);
        std::vector<Pose> wild;
        for (int i = 0; i < 4; ++i) {
            Pose w = idle;
            // Two frames to the left and two to the right, with the deep squash and the speaker's
            // thump on the first of each pair. At 16 frames a second a full swing takes a quarter
            // of a second.
            double dir = i < 2 ? -1 : 1;
            w.squash = (i % 2) ? 0.05 : 0.3;
            w.tilt = dir * 14;
            w.lean = dir * 0.06;
            w.mouth = 0.8;
            w.handLx = -0.15;
            w.handRx = 0.15;
            w.handLy = 0.32;
            w.handRy = 0.32;
            w.speakerPulse = (i % 2) ? 0 : 1;
            wild.push_back(w);
        }
        anim("GF Dancing Beat", "dancing-beat", wild, 16, true);
        ctl.State("Gf-Dance-Right", "dance-right");
        ctl.State("Gf-Dance-Left", "dance-left");
        ctl.State("Gf-Cry", "cry");
        ctl.State("Scared", "scared");
        ctl.State("GfScared", "gf-scared");
        ctl.State("GF Dancing Beat", "dancing-beat");
        ctl.Default("Gf-Dance-Right");
        ctl.Transition("Gf-Dance-Right", "Gf-Dance-Left", {{"IsLeft", "if"}});
        ctl.Transition("Gf-Dance-Left", "Gf-Dance-Right", {{"IsLeft", "ifnot"}});
        // No condition is given here: unlike the dances, crying goes back to dancing without a
        // parameter being set.
        ctl.Transition("Gf-Cry", "Gf-Dance-Right", {}, true, 1.0);
    }
    // Has to come after the last anim() call, as each one adds frames and a clip. The base name
    // must match the "sheet.xml" that the clips refer to.
    sheet.Write(folder, "sheet");
    ctl.Write(folder / "controller.json");

    // Health icons: the head, and the same head beaten.
    for (int dead = 0; dead < 2; ++dead) {
        Painter icon(150, 150);
        // Only the face fields matter here, since DrawHead() ignores the hands. The beaten icon
        // gets its look from the pose: a frown, half the miss tint, sweat and a tilt.
        Pose face = idle;
        if (dead) {
            face.frown = true;
            face.tint = 0.5;
            face.sweat = true;
            face.tilt = -8;
        }
        // The centre is 9 pixels below the middle of the 150-pixel square, which leaves more room
        // above for the hat.
        DrawHead(icon, face, 75, 84, 52, false);
        icon.Save(folder / (dead ? "icon-ded.png" : "icon.png"));
    }

    JsonWriter j;
    j.StartObject();
    j.Key("Name").String(info_.name);
    j.Key("flipX").Bool(false);
    // Icon and controller names must equal those written above, and iconSize the size the icons
    // were painted at.
    j.Key("icon").String("icon.png");
    j.Key("deadIcon").String("icon-ded.png");
    Vec2(j.Key("iconSize"), 150, 150);
    j.Key("controller").String("controller.json");
    // These eight are exactly the clips an opponent's controller gets above. Renaming or adding a
    // clip there means changing this list too.
    if (info_.kind == "enemy")
        StringArray(j.Key("overrideClips"), {"idle-left", "idle-right", "idle-static", "sing-left",
                                             "sing-down", "sing-up", "sing-right", "accede"});
    else
        StringArray(j.Key("overrideClips"), {});
    j.EndObject();
    std::ofstream out(folder / "character.json", std::ios::binary);
    out << j.str();
    // A stream that failed to open also fails the write, so this one check covers both cases.
    if (!out)
        throw std::runtime_error("cannot write " + (folder / "character.json").string());
}

} // namespace Marrowbeat::Content
