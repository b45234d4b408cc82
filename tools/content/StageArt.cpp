/*
 * Paints the scenery of one week's stage and saves it, with a stage.json describing it, in that
 * stage's folder. Write is the entry point: it creates the folder, builds the character table,
 * runs Design and then WriteJson. Design picks a scene by the week's index and calls Still or
 * Animated for each object; these save the images and append a Piece to pieces_. Design also fills
 * extras_ and scriptJson_, and WriteJson turns this shared state into JSON. Painting works in
 * pixels with y pointing down, whereas pieces are placed in world units with y pointing up.
 */
#include "StageArt.h"

#include "VideoArt.h"

#include "ContentJson.h"
#include "ControllerFile.h"
#include "Painter.h"
#include "Rng.h"
#include "ShownSize.h"
#include "SpriteSheet.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// The stage spans x -12.8 … 12.8 and y -5 … 6.5 world units: wide enough that the view
// around either camera point (the singers' sides at x ±1.6) stays on painted ground, with
// room for the glide between them and for wider screens.
constexpr double kLeft = -12.8;
// Pieces are placed by their lower left corner, and 100 pixels at scale 1 make one unit: a
// 300-pixel floor at -5 reaches up to -2, and 2560 pixels span -12.8 to 12.8.
constexpr double kBottom = -5.0;
constexpr int kWidePx = 2560;
// Pixels the stage grew by on each side, for art drawn at its old spots.
constexpr int kPadPx = 256;
// Pieces drawn at twice the size: the same width in half the pixels.
constexpr int kSkyPx = kWidePx / 2;
// On a double-size piece the old 1024-pixel picture sits in the middle of 1280, so its centre,
// once at 512, is now at 128 + 512 = 640. Art with fixed x positions adds this offset to stay
// where it was.
constexpr int kSkyPad = kPadPx / 2;

// Stars are kept to the upper 60 percent of the image, where scenery in front is less likely to
// hide them. The gradient fills the whole image and so has to come first.
void Sky(Painter &p, Rgb top, Rgb bottom, int stars, uint64_t seed) {
    p.VerticalGradient(0, 0, p.width(), p.height(), top, bottom);
    Rng rng(seed);
    for (int i = 0; i < stars; ++i) {
        p.Circle(rng.Unit() * p.width(), rng.Unit() * p.height() * 0.6, 0.6 + rng.Unit() * 1.4);
        p.SetColour({1, 1, 0.9}, 0.5 + rng.Unit() * 0.5);
        cairo_fill(p.cr());
    }
}

// The faint halo, 1.6 times the radius of the disc, goes down first so that the solid disc covers
// its middle.
void Moon(Painter &p, double x, double y, double r, Rgb c) {
    p.Circle(x, y, r * 1.6);
    p.SetColour(c, 0.15);
    cairo_fill(p.cr());
    p.Circle(x, y, r);
    p.SetColour(c);
    cairo_fill(p.cr());
}

// A row of buildings along the bottom of the painter, with lit windows.
void Skyline(Painter &p, Rgb body, Rgb window, double minH, double maxH, uint64_t seed,
             double lit = 0.5) {
    // Widths, heights and lit windows all come from this one generator, so changing the number or
    // order of draws reshapes every building that follows.
    Rng rng(seed);
    // Starting left of the image lets its edge cut through the first building, which is at least
    // 90 wide, instead of showing a wall end there.
    double x = -20;
    while (x < p.width()) {
        double w = 90 + rng.Unit() * 160;
        double h = minH + rng.Unit() * (maxH - minH);
        double top = p.height() - h;
        // The body runs 10 pixels past the lower edge, which hides its bottom outline and rounded
        // corners.
        p.RoundRect(x, top, w, h + 10, 4);
        p.FillOutline(body, 5);
        // Windows of 16 by 22 sit on a grid of 34 by 42. The bounds keep them inside the walls: a
        // building 90 wide has its column limit at 64, so it gets columns at 16 and 50 but none at
        // 84.
        for (double wy = top + 24; wy < p.height() - 30; wy += 42)
            for (double wx = x + 16; wx < x + w - 26; wx += 34) {
                cairo_rectangle(p.cr(), wx, wy, 16, 22);
                // Drawn for each window, lit or not; a dark window is still painted, in a deeper
                // shade of the wall.
                bool on = rng.Chance(lit);
                p.SetColour(on ? window : Painter::Shade(body, 0.7), on ? 0.95 : 1.0);
                cairo_fill(p.cr());
            }
        x += w + 6;
    }
}

void Floor(Painter &p, Rgb top, Rgb bottom, Rgb line, int rows) {
    p.VerticalGradient(0, 0, p.width(), p.height(), top, bottom);
    cairo_t *cr = p.cr();
    p.SetColour(line, 0.6);
    cairo_set_line_width(cr, 3);
    for (int i = 1; i <= rows; ++i) {
        // The power of 1.4 crowds the lines at the far edge and spreads them towards the viewer.
        // With 4 rows on a height of 300 they fall at about 43, 114, 201 and 300.
        double y = p.height() * std::pow(static_cast<double>(i) / rows, 1.4);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, p.width(), y);
    }
    // The board lines fan out from the middle, 90 pixels apart at the top and 220 at the bottom,
    // which gives the floor its perspective. They join the row lines in one path, so the single
    // stroke below draws both sets.
    for (int i = -12; i <= 12; ++i) {
        cairo_move_to(cr, p.width() / 2.0 + i * 90, 0);
        cairo_line_to(cr, p.width() / 2.0 + i * 220, p.height());
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, 0, p.width(), 8);
    p.SetColour(Painter::kInk);
    cairo_fill(cr);
}

// Draws a sagging wire with evenly spaced bulbs in two colours. The swap flag trades which half is
// lit, so two frames that differ only in it make the bulbs appear to alternate.
void Bulbs(Painter &p, int count, double sag, Rgb a, Rgb b, bool swap) {
    cairo_t *cr = p.cr();
    const double w = p.width();
    p.SetColour(Painter::kInk);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 0, 20);
    cairo_curve_to(cr, w / 3, 20 + sag, 2 * w / 3, 20 + sag, w, 20);
    cairo_stroke(cr);
    for (int i = 0; i < count; ++i) {
        double t = (i + 0.5) / count;
        double x = t * w;
        // Follows the wire exactly: with control points at thirds of the width, the Bezier curve
        // has x = t * w and y = 20 + 3 * sag * t * (1 - t). The extra 12 hangs the bulb below it.
        // With a sag of 70 the wire dips 52.5 in the middle, which puts a bulb there at 84.5.
        double y = 20 + sag * 3 * t * (1 - t) * 1.0 + 12;
        // Without swap the even bulbs glow in colour a and the odd ones show a dimmed b; with swap
        // it is the other way round.
        bool first = (i % 2 == 0) != swap;
        Rgb c = first ? a : Painter::Shade(b, 0.45);
        if (first) {
            p.Circle(x, y, 22);
            p.SetColour(c, 0.25);
            cairo_fill(cr);
        }
        p.Circle(x, y, 10);
        p.FillOutline(c, 3);
    }
}

void Curtain(Painter &p, Rgb c, bool left) {
    cairo_t *cr = p.cr();
    const double w = p.width(), h = p.height();
    // Six folds, each a seventh of the width, are stacked from the outer edge inwards, so about a
    // seventh on the stage side stays open. On a 756-pixel curtain a fold is 108 wide.
    for (int i = 0; i < 6; ++i) {
        double x0 = left ? i * w / 7 : w - (i + 1) * w / 7;
        // The 6 extra pixels make neighbouring folds overlap, and the overshoot at top and bottom
        // pushes the rounded ends out of the picture.
        p.RoundRect(x0, -20, w / 7 + 6, h + 40, 30);
        p.FillOutline(i % 2 ? c : Painter::Shade(c, 0.8), 5);
    }
    p.SetColour(Painter::Shade(c, 0.6));
    cairo_rectangle(cr, 0, 0, w, 40);
    cairo_fill(cr);
}

// Draws a bare tree by recursion: each branch ends in two shorter ones, bent to either side by a
// partly random angle, until depth reaches 0.
void Tree(Painter &p, double x, double base, double h, Rgb c, uint64_t seed) {
    Rng rng(seed);
    // A std::function rather than a plain lambda, because the body has to call itself by name.
    std::function<void(double, double, double, double, int)> branch =
        [&](double x0, double y0, double ang, double len, int depth) {
            double x1 = x0 + std::cos(ang) * len, y1 = y0 + std::sin(ang) * len;
            // Thickness follows depth, from 24 at the trunk to 4 at the twigs.
            p.Bone(x0, y0, x1, y1, 4 + depth * 5, c, 0);
            if (depth == 0)
                return;
            branch(x1, y1, ang - 0.4 - rng.Unit() * 0.3, len * 0.7, depth - 1);
            branch(x1, y1, ang + 0.35 + rng.Unit() * 0.3, len * 0.65, depth - 1);
        };
    // The angle of -90 degrees points up, since y grows downwards. Starting at depth 4 draws 1 + 2
    // + 4 + 8 + 16 = 31 branches, and a height of 650 gives a trunk of 260.
    branch(x, base, -M_PI / 2, h * 0.4, 4);
}

} // namespace

StageArt::StageArt(const ContentData &data, const WeekInfo &week, std::filesystem::path assets)
    : data_(data), week_(week), folder_(assets / "stages" / week.scene) {}

// Paints one image at once, saves it and records where it goes. The draw function works in w by h
// units whatever pixel density is chosen, so art keeps its coordinates when the density changes.
// The folder must already exist. The returned reference is to the entry just added, for settings
// that have no parameter; callers use it before adding another piece.
StageArt::Piece &StageArt::Still(const std::string &name, int w, int h, double x, double y,
                                 double scale, int layer, const Draw &draw) {
    Painter p(w, h, ShownDensity(scale));
    draw(p);
    Piece piece;
    piece.name = name;
    piece.image = name + ".png";
    // Only the file name loses its spaces: "Curtain Left" is saved as Curtain-Left.png, while the
    // piece keeps its name for lookups.
    for (auto &ch : piece.image)
        if (ch == ' ')
            ch = '-';
    p.Save(folder_ / piece.image);
    piece.x = x;
    piece.y = y;
    // Painted at the size it is shown: the fewer pixels are drawn as large as before.
    piece.scaleX = scale * w / p.pixelWidth();
    // Dividing by the real pixel size cancels the density: if 576 units at scale 2 were stored in
    // 288 pixels, the scale would become 4 and the shown height would still be 1152.
    piece.scaleY = scale * h / p.pixelHeight();
    piece.layer = layer;
    pieces_.push_back(piece);
    return pieces_.back();
}

// Paints each frame of each state into one sprite sheet and writes three files that share a stem:
// the PNG, its XML atlas and a JSON controller that ties states to clips. "Lights" gives
// Lights.png, Lights.xml and Lights.json. The default state must be one of the states in anims.
// Beat reactions and sounds are not parameters, so callers set them on the new piece afterwards.
StageArt::Piece &StageArt::Animated(const std::string &name, int w, int h, double x, double y,
                                    int layer, const std::vector<Anim> &anims,
                                    const std::string &defaultState, double scale) {
    std::string stem = name;
    for (auto &ch : stem)
        if (ch == ' ')
            ch = '-';
    const double density = ShownDensity(scale);
    // The sheet copies frames pixel for pixel, so its frame size has to be worked out from the
    // same density as the painters below, or frames would be cropped or padded.
    const int pixelW = Painter::PixelSize(w, density), pixelH = Painter::PixelSize(h, density);
    SpriteSheet sheet(pixelW, pixelH);
    ControllerFile ctl;
    // Holds the painters so that the surface pointers collected in frames stay usable until
    // AddAnimation has copied them. Storing them by pointer keeps each painter in place while the
    // vector grows.
    std::vector<std::unique_ptr<Painter>> keep;
    for (size_t a = 0; a < anims.size(); ++a) {
        std::vector<cairo_surface_t *> frames;
        for (const auto &draw : anims[a].frames) {
            keep.push_back(std::make_unique<Painter>(w, h, density));
            draw(*keep.back());
            frames.push_back(keep.back()->surface());
        }
        auto names = sheet.AddAnimation(anims[a].state, frames);
        // Clips are named by position, clip0, clip1 and so on, so a state name with spaces never
        // ends up in a clip name.
        const std::string clip = "clip" + std::to_string(a);
        ctl.FrameClip(clip, stem + ".xml", names, anims[a].fps, anims[a].loop);
        ctl.State(anims[a].state, clip);
    }
    ctl.Default(defaultState);
    sheet.Write(folder_, stem);
    ctl.Write(folder_ / (stem + ".json"));
    Piece piece;
    piece.name = name;
    piece.image = stem + ".png";
    piece.x = x;
    piece.y = y;
    piece.scaleX = scale * w / pixelW;
    piece.scaleY = scale * h / pixelH;
    piece.layer = layer;
    piece.animated = true;
    piece.controller = stem + ".json";
    pieces_.push_back(piece);
    return pieces_.back();
}

// Builds the scene for the week's index. The helpers at the top cover what several scenes share,
// and each case then adds its own pieces. Layers run from -100 at the back up to 25, and where two
// pieces overlap it is the layer, not the order of calls, that is meant to settle which is in
// front. Any index without its own case gets the theatre at the end.
void StageArt::Design() {
    // Gives each week its own skyline, stars and trees, yet the same ones on each run: week 3 uses
    // 500 + 3 * 97 = 791.
    const uint64_t seed = 500 + static_cast<uint64_t>(week_.index) * 97;
    const double floorTop = -2.2;
    // At scale 2 the 1280 by 576 image covers 25.6 by 11.52 units, so the sky fills the stage from
    // -5 to just above 6.5.
    auto sky = [&](Rgb top, Rgb bottom, int stars, bool moon, Rgb moonColour) {
        Still("Sky", kSkyPx, 576, kLeft, kBottom, 2.0, -100, [=](Painter &p) {
            Sky(p, top, bottom, stars, seed);
            if (moon)
                Moon(p, 760 + kSkyPad, 110, 48, moonColour);
        });
    };
    auto floor = [&](Rgb top, Rgb bottom, Rgb line, int rows) {
        Still("Floor", kWidePx, 300, kLeft, kBottom, 1.0, -50,
              [=](Painter &p) { Floor(p, top, bottom, line, rows); });
        // The floor image is 3 units tall from the bottom of the stage up to y -2.
        (void)floorTop;
    };
    // The idle picture equals the last frame of the bop, so the lights do not jump when the clip
    // ends and the state goes back to idle.
    auto beatBulbs = [&](const std::string &name, double y, Rgb a, Rgb b, int layer) {
        Animated(name, kWidePx, 140, kLeft, y, layer,
                 {{"Bop",
                   {[=](Painter &p) { Bulbs(p, 26, 70, a, b, true); },
                    [=](Painter &p) { Bulbs(p, 26, 70, a, b, false); }},
                   8,
                   false},
                  {"Idle", {[=](Painter &p) { Bulbs(p, 26, 70, a, b, false); }}, 12, false}},
                 "Idle");
        // These two lines rely on the lights being the last piece added; a piece added in between
        // would get the beat reaction instead.
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 1;
    };

    switch (week_.index) {
    case 0: // Warm-Up Alley: dusk between brick walls, fairy lights.
        sky({0.35, 0.2, 0.5}, {0.98, 0.6, 0.35}, 20, false, {});
        // Tall buildings with few lit windows, 360 to 680 high in a 700-pixel image, so the top of
        // the skyline stays inside the picture.
        Still("Walls", kWidePx, 700, kLeft, -2.4, 1.0, -80, [=](Painter &p) {
            Skyline(p, {0.55, 0.25, 0.22}, {1.0, 0.85, 0.5}, 360, 680, seed, 0.35);
        });
        floor({0.36, 0.33, 0.4}, {0.22, 0.2, 0.26}, {0.15, 0.13, 0.18}, 4);
        Still("Dumpster", 360, 220, -8.4, -2.6, 1.0, -30, [](Painter &p) {
            p.RoundRect(10, 40, 340, 175, 12);
            p.FillOutline({0.2, 0.45, 0.3}, 6);
            p.RoundRect(0, 20, 360, 36, 10);
            p.FillOutline({0.15, 0.35, 0.25}, 6);
        });
        beatBulbs("Lights", 3.0, {1.0, 0.8, 0.3}, {0.4, 0.9, 1.0}, -40);
        break;
    case 1: // Old Marrow: a street theatre at night with a chasing marquee.
        sky({0.05, 0.06, 0.2}, {0.2, 0.25, 0.5}, 80, true, {1.0, 0.95, 0.8});
        Still("Street", kWidePx, 620, kLeft, -2.4, 1.0, -80, [=](Painter &p) {
            Skyline(p, {0.2, 0.2, 0.35}, {1.0, 0.85, 0.45}, 250, 600, seed, 0.4);
        });
        // The two frames swap the bright and dull bulbs and change the tint of the lettering,
        // which makes the marquee seem to chase. The 24 bulbs are 41 apart, so the last, at 973,
        // still lies within the sign's right edge at 990.
        Animated("Marquee", 1000, 220, -5.0, 1.4, -60,
                 {{"Bop",
                   {[](Painter &p) {
                        p.RoundRect(10, 10, 980, 200, 20);
                        p.FillOutline({0.5, 0.1, 0.15}, 8);
                        p.Text("OLD MARROW", 500, 110, 90, {1.0, 0.85, 0.3}, 6);
                        for (int i = 0; i < 24; ++i) {
                            p.Circle(30 + i * 41, 24, 7);
                            p.FillOutline(i % 2 ? Rgb{1, 1, 0.6} : Rgb{0.5, 0.4, 0.2}, 2);
                        }
                    },
                    [](Painter &p) {
                        p.RoundRect(10, 10, 980, 200, 20);
                        p.FillOutline({0.5, 0.1, 0.15}, 8);
                        p.Text("OLD MARROW", 500, 110, 90, {1.0, 0.95, 0.6}, 6);
                        for (int i = 0; i < 24; ++i) {
                            p.Circle(30 + i * 41, 24, 7);
                            p.FillOutline(i % 2 ? Rgb{0.5, 0.4, 0.2} : Rgb{1, 1, 0.6}, 2);
                        }
                    }},
                   8,
                   false}},
                 "Bop");
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 2;
        floor({0.4, 0.36, 0.34}, {0.25, 0.22, 0.22}, {0.15, 0.12, 0.12}, 6);
        break;
    case 2: // Creaking Manor: moonlit manor, bare trees, lightning.
        sky({0.12, 0.05, 0.22}, {0.35, 0.2, 0.45}, 60, true, {0.9, 0.95, 1.0});
        Still("Manor", 1400, 800, -7.0, -2.4, 1.0, -80, [](Painter &p) {
            cairo_t *cr = p.cr();
            cairo_move_to(cr, 100, 800);
            cairo_line_to(cr, 100, 300);
            cairo_line_to(cr, 400, 120);
            cairo_line_to(cr, 700, 260);
            cairo_line_to(cr, 1000, 100);
            cairo_line_to(cr, 1300, 300);
            cairo_line_to(cr, 1300, 800);
            cairo_close_path(cr);
            p.FillOutline({0.16, 0.1, 0.22}, 8);
            // Windows alternate between two heights, 380 and 500. Those with i divisible by 3,
            // that is 0, 3 and 6, stay dark.
            for (int i = 0; i < 8; ++i) {
                p.RoundRect(180 + i * 135, 380 + (i % 2) * 120, 60, 90, 28);
                p.FillOutline(i % 3 ? Rgb{0.95, 0.85, 0.4} : Rgb{0.25, 0.2, 0.3}, 5);
            }
        });
        Still("Trees", kWidePx, 700, kLeft, -2.4, 1.0, -70, [=](Painter &p) {
            // The base of 700 is the lower edge of the image, so the trunks grow straight out of
            // the ground. Separate seeds keep the two trees from being twins.
            Tree(p, kPadPx + 150, 700, 650, {0.08, 0.05, 0.1}, seed);
            Tree(p, kPadPx + 1900, 700, 700, {0.08, 0.05, 0.1}, seed + 1);
        });
        floor({0.25, 0.2, 0.22}, {0.12, 0.1, 0.14}, {0.08, 0.05, 0.1}, 5);
        {
            // Makes one lightning frame: a pale wash over the whole image at strength a and, if
            // asked, a white bolt on top.
            auto flash = [](double a, bool bolt) {
                return [=](Painter &p) {
                    p.SetColour({0.85, 0.85, 1.0}, a);
                    cairo_paint(p.cr());
                    if (bolt) {
                        cairo_t *cr = p.cr();
                        // Moves the bolt with the widened image. There is no need to undo it,
                        // since each frame is painted on a painter of its own.
                        cairo_translate(cr, kSkyPad, 0);
                        cairo_move_to(cr, 700, 0);
                        cairo_line_to(cr, 640, 150);
                        cairo_line_to(cr, 700, 160);
                        cairo_line_to(cr, 610, 340);
                        p.SetColour({1, 1, 1});
                        cairo_set_line_width(cr, 10);
                        cairo_stroke(cr);
                    }
                };
            };
            // Idle is a single empty frame, so nothing shows between strikes. The strike has six
            // frames at 12 per second, half a second, and flickers between bright and faint before
            // ending on an empty frame too. State names are written as spelled here, so whatever
            // selects one has to use the same spelling.
            Animated("Lightning", kSkyPx, 400, kLeft, 0.5, -75,
                     {{"Idle", {[](Painter &) {}}, 12, false},
                      {"halloweem bg",
                       {flash(0.7, true), flash(0.1, false), flash(0.55, true), flash(0.3, false),
                        flash(0.1, false), [](Painter &) {}},
                       12,
                       false}},
                     "Idle", 2.0);
            // Matches the file that SoundMaker::WriteEffects saves under sounds; renaming it there
            // means changing it here.
            pieces_.back().sound = "sounds/thunder.ogg";
        }
        // The object value has to equal the name of the piece above, since the script settings
        // refer to scenery by name.
        scriptJson_ = "{\"name\":\"SpookyBack\",\"object\":\"Lightning\"}";
        break;
    case 3: // Rooftop Rulo: neon city at night.
        sky({0.05, 0.02, 0.12}, {0.35, 0.1, 0.4}, 40, false, {});
        Still("City", kWidePx, 760, kLeft, -2.6, 1.0, -80, [=](Painter &p) {
            Skyline(p, {0.12, 0.08, 0.22}, {1.0, 0.35, 0.85}, 300, 740, seed, 0.45);
        });
        // Bright, dim, then brightest: three frames at 12 per second give a quarter-second flicker
        // that ends with the sign lit.
        Animated("Neon", 700, 220, -3.5, 1.5, -60,
                 {{"Bop",
                   {[](Painter &p) {
                        p.Text("RULO", 350, 110, 150, {1.0, 0.3, 0.85}, 8);
                    },
                    [](Painter &p) {
                        p.Text("RULO", 350, 110, 150, {0.4, 0.15, 0.35}, 8);
                    },
                    [](Painter &p) {
                        p.Text("RULO", 350, 110, 150, {1.0, 0.5, 0.95}, 8);
                    }},
                   12,
                   false}},
                 "Bop");
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 4;
        Still("Rooftop", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            // Calls the shared painter directly instead of the floor helper, because the two metal
            // boxes have to go on top of it in the same image.
            Floor(p, {0.3, 0.3, 0.36}, {0.18, 0.18, 0.22}, {0.1, 0.1, 0.14}, 3);
            for (int i = 0; i < 2; ++i) {
                p.RoundRect(80 + i * 1700, 30, 180, 110, 10);
                p.FillOutline({0.55, 0.58, 0.62}, 5);
            }
        });
        break;
    case 4: // Velvet Hour: a lounge with curtains and swinging spotlights.
        // There is no sky here; this wall takes its place on the rearmost layer, at the same size
        // and scale.
        Still("Wall", kSkyPx, 576, kLeft, kBottom, 2.0, -100, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), 576, {0.25, 0.03, 0.08}, {0.5, 0.08, 0.15});
            for (int i = 0; i * 44 < p.width(); ++i) {
                cairo_rectangle(p.cr(), i * 44, 0, 18, 576);
                p.SetColour({0, 0, 0}, 0.12);
                cairo_fill(p.cr());
            }
        });
        // The tops of the three cones stay put while their feet move 100 pixels to the right and
        // the light weakens from 0.22 to 0.12, so the beams seem to swing.
        Animated("Spotlights", 1600, 800, -8.0, -2.2, -70,
                 {{"Bop",
                   {[](Painter &p) {
                        for (int i = 0; i < 3; ++i) {
                            cairo_move_to(p.cr(), 300 + i * 500, 0);
                            cairo_line_to(p.cr(), 150 + i * 500, 800);
                            cairo_line_to(p.cr(), 450 + i * 500, 800);
                            p.SetColour({1, 0.9, 0.7}, 0.22);
                            cairo_fill(p.cr());
                        }
                    },
                    [](Painter &p) {
                        for (int i = 0; i < 3; ++i) {
                            cairo_move_to(p.cr(), 300 + i * 500, 0);
                            cairo_line_to(p.cr(), 250 + i * 500, 800);
                            cairo_line_to(p.cr(), 550 + i * 500, 800);
                            p.SetColour({1, 0.9, 0.7}, 0.12);
                            cairo_fill(p.cr());
                        }
                    }},
                   6,
                   false}},
                 "Bop");
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 2;
        Still("Stage Floor", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.55, 0.32, 0.18}, {0.32, 0.18, 0.1}, {0.22, 0.12, 0.06}, 7);
        });
        Still("Curtain Left", 500 + kPadPx, 1100, kLeft, -5.0, 1.0, -45, [](Painter &p) {
            Curtain(p, {0.7, 0.05, 0.15}, true);
        });
        // The curtain is 500 + 256 = 756 pixels, or 7.56 units, wide, so starting at 5.24 ends it
        // at 12.8, the stage's right edge. A change of width needs a new x.
        Still("Curtain Right", 500 + kPadPx, 1100, 5.24, -5.0, 1.0, -45, [](Painter &p) {
            Curtain(p, {0.7, 0.05, 0.15}, false);
        });
        break;
    case 5: { // Frost Market: a snowy market under an aurora.
        sky({0.03, 0.06, 0.18}, {0.15, 0.25, 0.45}, 120, false, {});
        // Draws three wavy bands 40 pixels apart, the middle one violet and the others green. The
        // phase slides the waves sideways, and alpha sets how strongly they glow.
        auto aurora = [](double phase, double alpha) {
            return [=](Painter &p) {
                cairo_t *cr = p.cr();
                for (int band = 0; band < 3; ++band) {
                    cairo_move_to(cr, 0, 150 + band * 40);
                    // Sampling every 32 pixels is fine enough for a wave about 880 pixels long,
                    // and the 1280-pixel width is a multiple of 32, so the line ends right at the
                    // edge.
                    for (int x = 0; x <= p.width(); x += 32)
                        cairo_line_to(cr, x,
                                      150 + band * 40 + 50 * std::sin(x / 140.0 + phase + band));
                    p.SetColour(band == 1 ? Rgb{0.6, 0.4, 1.0} : Rgb{0.3, 1.0, 0.6}, alpha);
                    cairo_set_line_width(cr, 30);
                    cairo_stroke(cr);
                }
            };
        };
        // The "quillon" state flares to 0.6 and then fades to 0.12, the strength of the idle
        // frame, so the return to idle causes no jump in brightness.
        Animated("Aurora", kSkyPx, 350, kLeft, -0.5, -95,
                 {{"Idle", {aurora(0, 0.12)}, 12, false},
                  {"quillon",
                   {aurora(0, 0.5), aurora(0.6, 0.6), aurora(1.2, 0.5), aurora(1.8, 0.35),
                    aurora(2.4, 0.2), aurora(3.0, 0.12)},
                   8,
                   false}},
                 "Idle", 2.0);
        pieces_.back().sound = "sounds/chimes.ogg";
        // Four stalls that differ between calls only in window colour. Three pieces made from it
        // line up exactly, so showing or hiding one looks like the lights changing.
        auto stalls = [](Rgb window) {
            return [=](Painter &p) {
                for (int i = 0; i < 4; ++i) {
                    double x = kPadPx + 40 + i * 480;
                    cairo_t *cr = p.cr();
                    cairo_move_to(cr, x, 200);
                    cairo_line_to(cr, x + 200, 60);
                    cairo_line_to(cr, x + 400, 200);
                    cairo_close_path(cr);
                    p.FillOutline({0.95, 0.97, 1.0}, 6);
                    p.RoundRect(x + 20, 200, 360, 300, 6);
                    p.FillOutline(i % 2 ? Rgb{0.55, 0.25, 0.2} : Rgb{0.25, 0.4, 0.55}, 6);
                    p.RoundRect(x + 110, 260, 180, 120, 8);
                    p.FillOutline(window, 5);
                }
            };
        };
        Still("win1", kWidePx, 500, kLeft, -2.3, 1.0, -70, stalls({0.3, 0.35, 0.45}));
        // The lit version starts hidden; win1 and win3 start visible, with win3 in front. The
        // script settings below get all three names.
        Still("win2", kWidePx, 500, kLeft, -2.3, 1.0, -69, stalls({1.0, 0.85, 0.4})).active = false;
        Still("win3", kWidePx, 500, kLeft, -2.3, 1.0, -68, stalls({0.2, 0.22, 0.32}));
        Still("Snow", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.92, 0.95, 1.0}, {0.7, 0.78, 0.9}, {0.6, 0.68, 0.85}, 3);
        });
        // Each frame restarts the generator from the same seed, so the same 90 flakes appear and
        // only dy moves them. The remainder wraps a flake to the top: at 570 with dy 20 it reaches
        // 590, which becomes 14 on an image 576 high.
        auto flakes = [=](double dy) {
            return [=](Painter &p) {
                Rng rng(seed + 9);
                for (int i = 0; i < 90; ++i) {
                    double x = rng.Unit() * p.width();
                    double y = std::fmod(rng.Unit() * p.height() + dy, p.height());
                    p.Circle(x, y, 3 + rng.Unit() * 4);
                    p.SetColour({1, 1, 1}, 0.8);
                    cairo_fill(p.cr());
                }
            };
        };
        // Layer 25 is the highest used in any scene, so the snow falls in front of the rest of the
        // scenery.
        Animated("Snowfall", kSkyPx, 576, kLeft, -5.0, 25,
                 {{"Bop", {flakes(0), flakes(10), flakes(20), flakes(30)}, 8, false}}, "Bop", 2.0);
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 1;
        scriptJson_ =
            "{\"name\":\"Quillon\",\"object\":\"Aurora\",\"win1\":\"win1\",\"win2\":\"win2\","
            "\"win3\":\"win3\"}";
        break;
    }
    case 6: { // Brask Foundry: furnaces, chains and pistons.
        sky({0.2, 0.06, 0.04}, {0.6, 0.2, 0.05}, 0, false, {});
        // Draws the whole machine for one moment: pistons is the position in the cycle, where 1
        // means the same as 0, and glow blends the furnace mouth from deep orange to yellow.
        auto furnace = [](double pistons, double glow) {
            return [=](Painter &p) {
                cairo_t *cr = p.cr();
                p.RoundRect(300, 120, 1000, 580, 30);
                p.FillOutline({0.25, 0.22, 0.24}, 8);
                p.RoundRect(600, 300, 400, 300, 200);
                p.FillOutline(Painter::Mix({1.0, 0.4, 0.05}, {1.0, 0.85, 0.3}, glow), 8);
                for (int i = 0; i < 4; ++i) {
                    double x = 80 + i * 480;
                    // Each piston runs a quarter cycle ahead of the one to its left. At 0.25 the
                    // fourth reaches 1.0, which wraps to 0 and puts it back at the top.
                    double up = std::fmod(pistons + i * 0.25, 1.0);
                    p.RoundRect(x, 200 + up * 200, 60, 500, 10);
                    p.FillOutline({0.45, 0.45, 0.5}, 6);
                    p.RoundRect(x - 30, 160 + up * 200, 120, 60, 10);
                    p.FillOutline({0.6, 0.35, 0.15}, 6);
                }
                cairo_save(cr);
                cairo_translate(cr, 1560, 200);
                // A full cycle turns the gear by 90 degrees, two of its 45-degree tooth spacings,
                // so it looks the same at the end and the loop has no visible seam.
                cairo_rotate(cr, pistons * M_PI / 2);
                // Eight turns of 45 degrees add up to a full circle, so the rotation is back where
                // it began. The teeth form one path and are filled together, before the hub covers
                // their middle.
                for (int t = 0; t < 8; ++t) {
                    cairo_rotate(cr, M_PI / 4);
                    cairo_rectangle(cr, -20, -110, 40, 40);
                }
                p.FillOutline({0.5, 0.45, 0.4}, 5);
                p.Circle(0, 0, 80);
                p.FillOutline({0.5, 0.45, 0.4}, 6);
                cairo_restore(cr);
            };
        };
        Still("Bricks", kSkyPx, 420, kLeft, -2.4, 2.0, -95, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), 420, {0.32, 0.12, 0.08}, {0.5, 0.2, 0.1});
            cairo_t *cr = p.cr();
            p.SetColour({0.18, 0.06, 0.04}, 0.8);
            cairo_set_line_width(cr, 2);
            // Whole-number division gives 23 courses of 18 pixels. The path collects every course
            // and joint first, and one stroke then draws them all.
            for (int row = 0; row < 420 / 18; ++row) {
                cairo_move_to(cr, 0, row * 18);
                cairo_line_to(cr, p.width(), row * 18);
                // Odd courses start 20 pixels in, half a brick, which staggers the joints.
                for (int b = (row % 2) * 20; b < p.width(); b += 40) {
                    cairo_move_to(cr, b, row * 18);
                    cairo_line_to(cr, b, row * 18 + 18);
                }
            }
            cairo_stroke(cr);
            // Chains hanging from the roof.
            for (int c = 0; c < 5; ++c) {
                double x = 90 + c * 210;
                // Chains have 7, 8 or 9 links depending on c % 3, so their ends do not line up.
                for (int link = 0; link < 7 + c % 3; ++link) {
                    p.Ellipse(x, 10 + link * 16, 5, 9);
                    cairo_set_line_width(cr, 3);
                    p.SetColour({0.12, 0.1, 0.1});
                    cairo_stroke(cr);
                }
            }
        });
        // Both states loop. Idle only pulses the glow with the pistons still, while the moving
        // state steps through a full cycle in quarters at 8 frames per second, so it repeats every
        // half second.
        Animated("Furnace", 1700, 700, -8.5, -2.4, -80,
                 {{"Idle", {furnace(0, 0.2), furnace(0, 0.5)}, 3, true},
                  {"Brask Moving",
                   {furnace(0, 0.6), furnace(0.25, 0.9), furnace(0.5, 0.6), furnace(0.75, 0.9)},
                   8,
                   true}},
                 "Idle");
        Still("Metal Floor", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.4, 0.38, 0.4}, {0.2, 0.18, 0.2}, {0.12, 0.1, 0.1}, 4);
        });
        scriptJson_ = "{\"name\":\"braskbackgrond\",\"Gf\":\"gf\",\"Bg\":\"Furnace\"}";
        break;
    }
    case 7: // Olgrim's Harbour: fog, sea, a lighthouse and the dock.
        sky({0.35, 0.42, 0.5}, {0.7, 0.75, 0.78}, 0, false, {});
        Still("Sea", kWidePx, 500, kLeft, -3.0, 1.0, -85, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), p.height(), {0.15, 0.3, 0.4}, {0.08, 0.15, 0.25});
            for (int i = 0; i < 30; ++i) {
                // The multiples of 137 and 53, wrapped by remainder, scatter the wave strokes
                // without a random generator: number 10 starts at x 1370, y 170.
                cairo_move_to(p.cr(), (i * 137) % p.width(), 40 + (i * 53) % 400);
                cairo_rel_line_to(p.cr(), 80, 0);
            }
            p.SetColour({0.8, 0.9, 1.0}, 0.4);
            cairo_set_line_width(p.cr(), 4);
            cairo_stroke(p.cr());
        });
        Still("Boat", 700, 320, 1.0, -2.9, 1.0, -84, [](Painter &p) {
            cairo_t *cr = p.cr();
            p.Bone(300, 300, 300, 20, 10, {0.4, 0.28, 0.18}, 4);
            cairo_move_to(cr, 310, 30);
            cairo_line_to(cr, 520, 230);
            cairo_line_to(cr, 310, 230);
            cairo_close_path(cr);
            p.FillOutline({0.92, 0.9, 0.84}, 5);
            cairo_move_to(cr, 40, 230);
            cairo_line_to(cr, 660, 230);
            cairo_line_to(cr, 580, 310);
            cairo_line_to(cr, 110, 310);
            cairo_close_path(cr);
            p.FillOutline({0.5, 0.2, 0.15}, 6);
            cairo_rectangle(cr, 80, 250, 540, 12);
            p.SetColour({0.95, 0.85, 0.5});
            cairo_fill(cr);
        });
        // The first frame has the beam and a bright lamp, the second only a dull lamp. The beam is
        // painted before the tower and lamp so that they cover its point.
        Animated("Lighthouse", 500, 900, -8.2, -2.4, -80,
                 {{"Bop",
                   {[](Painter &p) {
                        p.SetColour({1, 1, 0.7}, 0.35);
                        cairo_move_to(p.cr(), 250, 140);
                        cairo_line_to(p.cr(), 0, 60);
                        cairo_line_to(p.cr(), 0, 220);
                        cairo_fill(p.cr());
                        p.RoundRect(190, 160, 120, 740, 20);
                        p.FillOutline({0.95, 0.95, 0.95}, 6);
                        for (int i = 0; i < 4; ++i) {
                            cairo_rectangle(p.cr(), 190, 260 + i * 170, 120, 60);
                            p.SetColour({0.85, 0.15, 0.15});
                            cairo_fill(p.cr());
                        }
                        p.Circle(250, 140, 50);
                        p.FillOutline({1, 0.95, 0.6}, 6);
                    },
                    [](Painter &p) {
                        p.RoundRect(190, 160, 120, 740, 20);
                        p.FillOutline({0.95, 0.95, 0.95}, 6);
                        for (int i = 0; i < 4; ++i) {
                            cairo_rectangle(p.cr(), 190, 260 + i * 170, 120, 60);
                            p.SetColour({0.85, 0.15, 0.15});
                            cairo_fill(p.cr());
                        }
                        p.Circle(250, 140, 50);
                        p.FillOutline({0.6, 0.55, 0.3}, 6);
                    }},
                   4,
                   false}},
                 "Bop");
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 2;
        Still("Dock", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), p.height(), {0.55, 0.38, 0.25}, {0.35, 0.22, 0.14});
            for (int i = 0; i * 96 < p.width(); ++i) {
                cairo_move_to(p.cr(), i * 96, 0);
                cairo_line_to(p.cr(), i * 96, p.height());
            }
            p.SetColour({0.2, 0.12, 0.08});
            cairo_set_line_width(p.cr(), 4);
            cairo_stroke(p.cr());
        });
        Still("Fog", kSkyPx, 200, kLeft, -2.8, 2.0, -60, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), 200, {0.85, 0.88, 0.9}, {0.85, 0.88, 0.9});
            // DEST_IN keeps what is already painted but multiplies it by the alpha of the next
            // source. The gradient's black is therefore never seen; its alpha thins the fog to
            // nothing at top and bottom and leaves 0.45 at 60 percent of the way down.
            cairo_set_operator(p.cr(), CAIRO_OPERATOR_DEST_IN);
            cairo_pattern_t *g = cairo_pattern_create_linear(0, 0, 0, 200);
            cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(g, 0.6, 0, 0, 0, 0.45);
            cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
            cairo_set_source(p.cr(), g);
            cairo_paint(p.cr());
            // The painter's context holds its own reference to the pattern while it is the source,
            // so ours can be dropped here.
            cairo_pattern_destroy(g);
        });
        // The extra singers take the same spots as the regular ones and are written as inactive,
        // so they are not on show from the start. The script settings below refer to them by these
        // exact names.
        extras_.push_back({"bfRulo", "bf", "characters/bf-rulo", layout_.bfX, layout_.bfY, 10});
        extras_.push_back({"GfRulo", "gf", "characters/gf-rulo", layout_.gfX, layout_.gfY, 0});
        scriptJson_ = "{\"name\":\"Week7Bg\",\"Gf\":\"gf\",\"GfRulo\":\"GfRulo\",\"bf\":\"bf\","
                      "\"bgRulo\":\"bfRulo\","
                      "\"bfRulo\":\"bfRulo\"}";
        break;
    case 8: { // Pummel's Ring: an arena, a cheering crowd, ring ropes.
        Still("Arena", kSkyPx, 576, kLeft, kBottom, 2.0, -100, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), 576, {0.04, 0.04, 0.08}, {0.12, 0.1, 0.2});
            for (int i = 0; i < 5; ++i) {
                cairo_move_to(p.cr(), kSkyPad + 100 + i * 200, 0);
                cairo_line_to(p.cr(), kSkyPad + 40 + i * 200, 576);
                cairo_line_to(p.cr(), kSkyPad + 160 + i * 200, 576);
                p.SetColour({1, 1, 0.85}, 0.07);
                cairo_fill(p.cr());
            }
        });
        // Paints three rows of spectators. Each frame uses the same seed, so everyone keeps their
        // colour while bounce changes only the height.
        auto crowd = [=](double bounce) {
            return [=](Painter &p) {
                Rng rng(seed + 3);
                for (int row = 0; row < 3; ++row)
                    for (int i = 0; i * 62 < p.width() + 62; ++i) {
                        double x = i * 62 + row * 30;
                        // Neighbours move in opposite directions: with a bounce of 10, the first
                        // in the back row is at 110 and the next at 130.
                        double b = ((i + row) % 2) ? bounce : -bounce;
                        double y = 120 + row * 90 + b;
                        // Rows are painted from back to front with shades of 0.5, 0.7 and 0.9, so
                        // the nearer people cover the darker ones behind them.
                        Rgb c =
                            Painter::Shade({0.3 + rng.Unit() * 0.3, 0.25, 0.45}, 0.5 + row * 0.2);
                        p.Circle(x, y, 24);
                        p.FillOutline(c, 4);
                        p.RoundRect(x - 28, y + 18, 56, 80, 20);
                        p.FillOutline(c, 4);
                    }
            };
        };
        Animated("Crowd", kWidePx, 420, kLeft, -2.6, -80,
                 {{"Bop", {crowd(10), crowd(0), crowd(-8)}, 12, false}}, "Bop");
        pieces_.back().reactState = "Bop";
        pieces_.back().beatnumber = 1;
        Still("Ring", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.2, 0.35, 0.75}, {0.12, 0.22, 0.5}, {0.1, 0.15, 0.35}, 2);
        });
        Still("Ropes", kWidePx, 260, kLeft, -2.4, 1.0, -40, [](Painter &p) {
            for (int i = 0; i < 3; ++i)
                p.Bone(60, 40 + i * 70, p.width() - 60, 40 + i * 70, 10, {0.9, 0.15, 0.2}, 4);
            // The posts come after the ropes to cover their ends: the ropes start at 60, inside
            // the left post, which runs from 40 to 80. The right side mirrors this.
            for (int side = 0; side < 2; ++side) {
                p.RoundRect(side ? p.width() - 80 : 40, 10, 40, 250, 8);
                p.FillOutline({0.85, 0.85, 0.9}, 5);
            }
        });
        break;
    }
    case 9: { // Sorrel Fields: golden hour over the wheat, a barn, and the crows.
        sky({0.95, 0.55, 0.3}, {1.0, 0.85, 0.5}, 0, false, {});
        Still("Barn", 700, 600, 2.5, -2.4, 1.0, -80, [](Painter &p) {
            cairo_t *cr = p.cr();
            cairo_move_to(cr, 40, 600);
            cairo_line_to(cr, 40, 220);
            cairo_line_to(cr, 350, 40);
            cairo_line_to(cr, 660, 220);
            cairo_line_to(cr, 660, 600);
            cairo_close_path(cr);
            p.FillOutline({0.7, 0.15, 0.12}, 8);
            p.RoundRect(250, 330, 200, 270, 6);
            p.FillOutline({0.95, 0.92, 0.85}, 6);
        });
        Still("Wheat", kWidePx, 380, kLeft, -3.0, 1.0, -70, [=](Painter &p) {
            Rng rng(seed);
            for (int i = 0; i < 400; ++i) {
                double x = rng.Unit() * p.width();
                double h = 120 + rng.Unit() * 200;
                // Each stalk starts at the lower edge and leans a little to either side, with a
                // height from 120 up to 320 of the 380 pixels.
                p.Bone(x, p.height(), x + rng.Noise() * 20, p.height() - h, 6, {0.9, 0.72, 0.3}, 0);
            }
        });
        Still("Dirt", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.6, 0.42, 0.25}, {0.4, 0.26, 0.15}, {0.3, 0.2, 0.12}, 4);
        });
        // Draws a dark red veil with 14 crows as V-shaped strokes. Raising phase moves them all
        // along their path around a point at x 640, y 200.
        auto crows = [=](double phase) {
            return [=](Painter &p) {
                p.SetColour({0.6, 0.05, 0.05}, 0.35);
                cairo_paint(p.cr());
                for (int i = 0; i < 14; ++i) {
                    // The birds sit 0.45 radians apart, so 14 of them nearly close a circle. The
                    // radii grow with i, from 200 to 434 across and from 80 to 158 down, which
                    // turns the ring into a spiral.
                    double a = phase + i * 0.45;
                    double x = kSkyPad + 512 + std::cos(a) * (200 + i * 18),
                           y = 200 + std::sin(a) * (80 + i * 6);
                    cairo_move_to(p.cr(), x - 26, y - 8);
                    cairo_line_to(p.cr(), x, y + 6);
                    cairo_line_to(p.cr(), x + 26, y - 8);
                    p.SetColour({0.05, 0.03, 0.05});
                    cairo_set_line_width(p.cr(), 8);
                    cairo_stroke(p.cr());
                }
            };
        };
        Animated("crazyTings", kSkyPx, 420, kLeft, -0.5, -90,
                 {{"Swirl", {crows(0), crows(0.5), crows(1.0), crows(1.5)}, 8, true}}, "Swirl",
                 2.0);
        // The swirl starts hidden. Its name is passed in the script settings, together with the
        // extra singer's.
        pieces_.back().active = false;
        extras_.push_back({"bfCrezy", "bf", "characters/bf-crezy", layout_.bfX, layout_.bfY, 10});
        scriptJson_ = "{\"name\":\"SorrelBacground\",\"Gf\":\"gf\",\"crazyTings\":\"crazyTings\","
                      "\"boyfriendAnimation\":\"bfCrezy\",\"bf\":\"bf\",\"bfCrezy\":\"bfCrezy\"}";
        break;
    }
    default: { // Tavin's Stage: a theatre that opens onto the void.
        Still("Backdrop", kSkyPx, 576, kLeft, kBottom, 2.0, -100, [](Painter &p) {
            p.VerticalGradient(0, 0, p.width(), 576, {0.08, 0.04, 0.12}, {0.22, 0.06, 0.2});
        });
        // Draws six spiral arms around the centre of the image, 60 degrees apart and in two
        // alternating colours; phase turns them all together.
        auto voidFrame = [](double phase) {
            return [=](Painter &p) {
                cairo_t *cr = p.cr();
                p.SetColour({0.06, 0.0, 0.1});
                cairo_paint(cr);
                for (int i = 0; i < 6; ++i) {
                    cairo_new_path(cr);
                    // Three full turns in steps of 0.1 radians, with the radius growing by 18 per
                    // radian to about 339. The factor of 0.6 on y flattens the spiral to about
                    // 203, which fits the height of 576.
                    for (double a = 0; a < 6 * M_PI; a += 0.1) {
                        double r = a * 18;
                        double x = kSkyPad + 512 + std::cos(a + phase + i * M_PI / 3) * r;
                        double y = 288 + std::sin(a + phase + i * M_PI / 3) * r * 0.6;
                        if (a == 0)
                            cairo_move_to(cr, x, y);
                        else
                            cairo_line_to(cr, x, y);
                    }
                    p.SetColour(i % 2 ? Rgb{0.8, 0.2, 1.0} : Rgb{0.9, 0.1, 0.4}, 0.6);
                    cairo_set_line_width(cr, 10);
                    cairo_stroke(cr);
                }
            };
        };
        // Same-coloured arms repeat every 120 degrees, about 2.09 radians, so a fifth frame at 2.0
        // would look almost like the first and the loop joins up nearly smoothly. At layer -95 it
        // lies behind Void_Front at -90.
        Animated(
            "CrazyThing", kSkyPx, 576, kLeft, -5.0, -95,
            {{"Swirl", {voidFrame(0), voidFrame(0.5), voidFrame(1.0), voidFrame(1.5)}, 10, true}},
            "Swirl", 2.0);
        pieces_.back().active = false;
        Still("Boards", kWidePx, 300, kLeft, kBottom, 1.0, -50, [](Painter &p) {
            Floor(p, {0.45, 0.28, 0.2}, {0.25, 0.14, 0.1}, {0.15, 0.08, 0.05}, 8);
        });
        Still("Void_Front", kSkyPx, 576, kLeft, kBottom, 2.0, -90, [](Painter &p) {
            Curtain(p, {0.45, 0.05, 0.2}, true);
            // CLEAR erases whatever the shape covers, here an oval arch in the middle of the
            // curtain, instead of painting over it.
            cairo_set_operator(p.cr(), CAIRO_OPERATOR_CLEAR);
            p.Ellipse(kSkyPad + 512, 330, 360, 230);
            cairo_fill(p.cr());
            // Has to be set back before the next fill, because under CLEAR the arch colour and the
            // lettering would erase pixels too.
            cairo_set_operator(p.cr(), CAIRO_OPERATOR_OVER);
            p.SetColour({0.15, 0.05, 0.12});
            p.Ellipse(kSkyPad + 512, 330, 360, 230);
            cairo_fill(p.cr());
            // Low enough in the arch to stay clear of the time bar and "BOT PLAY".
            p.Text("TAVIN", kSkyPad + 512, 212, 60, {0.95, 0.8, 0.3}, 5);
        });
        // Same curtain size and positions as in the lounge scene, but on layer 20 instead of -45,
        // well in front of the backdrop and boards.
        Still("Wings", 500 + kPadPx, 1100, kLeft, -5.0, 1.0, 20, [](Painter &p) {
            Curtain(p, {0.55, 0.05, 0.25}, true);
        });
        Still("Wings Right", 500 + kPadPx, 1100, 5.24, -5.0, 1.0, 20, [](Painter &p) {
            Curtain(p, {0.55, 0.05, 0.25}, false);
        });
        // Void_Front and CrazyThing repeat the names of pieces above; renaming a piece means
        // changing its value here as well.
        scriptJson_ =
            "{\"name\":\"Week10Tavin\",\"Void_Front\":\"Void_Front\",\"CrazyThing\":\"CrazyThing\","
            "\"gfAnim\":\"gf\"}";
        break;
    }
    }
    (void)floor;
}

// Writes what Design and Write have gathered as stage.json and throws if the stream reports an
// error. It changes no state, but run before Design it would describe a stage without scenery.
void StageArt::WriteJson() const {
    JsonWriter j;
    j.StartObject();
    j.Key("levelName").String(week_.scene);
    j.Key("stagePath").String("");
    j.Key("levelObjects").StartArray();
    for (const auto &p : pieces_) {
        j.StartObject();
        Vec2(j.Key("_position"), p.x, p.y);
        Vec2(j.Key("_scale"), p.scaleX, p.scaleY);
        j.Key("layer").Int(p.layer);
        j.Key("defID").Int(0);
        j.Key("hasAnimation").Bool(p.animated);
        j.Key("imageName").String(p.image);
        j.Key("name").String(p.name);
        j.Key("active").Bool(p.active);
        // Controller, beat reaction and sound are left out when unset, so a still piece has none
        // of these keys and a reader must treat them as optional.
        if (!p.controller.empty())
            j.Key("controller").String(p.controller);
        if (!p.reactState.empty())
            j.Key("reactOnBeat")
                .StartObject()
                .Key("state")
                .String(p.reactState)
                .Key("beatnumber")
                .Int(p.beatnumber)
                .EndObject();
        if (!p.sound.empty())
            j.Key("sound").String(p.sound);
        j.EndObject();
    }
    j.EndArray();
    Vec2(j.Key("bfPos"), layout_.bfX, layout_.bfY);
    Vec2(j.Key("gfPos"), layout_.gfX, layout_.gfY);
    Vec2(j.Key("enemyPos"), layout_.enemyX, layout_.enemyY);
    Vec2(j.Key("enemyCamPos"), layout_.enemyCamX, layout_.enemyCamY);
    Vec2(j.Key("bfCamPos"), layout_.bfCamX, layout_.bfCamY);
    j.Key("week").Int(week_.index);
    j.Key("weekName").String(week_.name);
    j.Key("bf").String("characters/bf");
    j.Key("gf").String("characters/gf");
    j.Key("enemy").String("characters/" + week_.opponent);
    j.Key("characters").StartArray();
    for (const auto &name : table_)
        j.StartObject()
            .Key("name")
            .String(name)
            .Key("path")
            .String("characters/" + name)
            .EndObject();
    j.EndArray();
    // Adds one array with an entry per song, in the week's order. The arrays run in parallel, so
    // position n in each of them belongs to the same song.
    auto list = [&](const char *key, const std::string &file) {
        j.Key(key).StartArray();
        for (const auto &s : week_.songs)
            j.String(file.empty() ? "" : "songs/" + s + "/" + file);
        j.EndArray();
    };
    list("easy", "easy.json");
    list("normal", "normal.json");
    list("hard", "hard.json");
    list("instsWeek", "Inst.ogg");
    list("voicesWeek", "Voices.ogg");
    // A cutscene before each song that the content gives one (VideoArt writes them).
    j.Key("cutVideo").StartArray();
    // Songs without a cutscene still get an entry, an empty string, which keeps this array in step
    // with the song lists above.
    for (const auto &s : week_.songs)
        j.String(VideoArt::HasCutscene(s) ? "songs/" + s + "/" + VideoArt::kFileName : "");
    j.EndArray();
    j.Key("extraSingers").StartArray();
    for (const auto &e : extras_) {
        j.StartObject();
        j.Key("name").String(e.name);
        j.Key("role").String(e.role);
        j.Key("character").String(e.character);
        Vec2(j.Key("position"), e.x, e.y);
        j.Key("sortingOrder").Int(e.sortingOrder);
        // Fixed rather than taken from the entry, so every extra singer starts hidden.
        j.Key("active").Bool(false);
        j.EndObject();
    }
    j.EndArray();
    // scriptJson_ is inserted as it stands, without quoting or escaping, so the text set in Design
    // must itself be valid JSON.
    j.Key("script").RawValue(scriptJson_);
    if (week_.index == 0)
        j.Key("gfCaracter")
            .StartObject()
            .Key("NewEnemyAnimation")
            .String("enemy")
            .Key("NBfEnemyAnimation")
            .String("bf")
            .EndObject();
    j.EndObject();
    std::ofstream out(folder_ / "stage.json", std::ios::binary);
    out << j.str();
    if (!out)
        throw std::runtime_error("cannot write " + (folder_ / "stage.json").string());
}

// Call it once per object: table_, pieces_ and extras_ are only ever appended to, so a second call
// would list everything twice.
void StageArt::Write() {
    std::filesystem::create_directories(folder_);
    // The character table: the week's opponent, "dad" (the fallback) and the previous
    // week's opponent as a guest.
    table_.push_back("dad");
    // "dad" is already in the table, so an opponent of that name is not added again.
    if (week_.opponent != "dad")
        table_.push_back(week_.opponent);
    // Adding 10 modulo 11 steps back one week and wraps round: week 5 looks for 4, and week 0 for
    // 10. This holds for eleven weeks numbered from 0. The other conditions keep the guest from
    // repeating an entry.
    for (const auto &w : data_.weeks)
        if (w.index == (week_.index + 10) % 11 && w.opponent != "dad" &&
            w.opponent != week_.opponent)
            table_.push_back(w.opponent);
    // A song may have an opponent other than the week's own, who must be in the table as well.
    // Titles without song data are skipped, and the search keeps names unique.
    for (const auto &title : week_.songs) {
        const SongInfo *s = data_.FindSong(title);
        if (s && std::find(table_.begin(), table_.end(), s->opponent) == table_.end())
            table_.push_back(s->opponent);
    }
    // Needs the folder created above, since the images are saved while the scene is being
    // designed, and must finish before WriteJson reads the pieces.
    Design();
    WriteJson();
}

} // namespace Marrowbeat::Content
