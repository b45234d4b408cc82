/*
 * Paints the pictures of the game's interface and writes, next to them, the JSON controllers that
 * animate them. The five Write methods don't depend on each other: each creates its own folders
 * under assets_, draws on short-lived Painters and saves them as PNG files. Frames of an animation
 * go into a SpriteSheet instead, and the names AddAnimation returns are passed on to a clip, which
 * ties the controller to the sheet. Arrows, backdrops and other shared drawing sit in the free
 * functions at the top.
 */
#include "UiArt.h"

#include "CharacterArt.h"
#include "ControllerFile.h"
#include "Painter.h"
#include "SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// The four lane tables are indexed by the same lane number, 0 to 3, so their order has to match.
// These names go into the animation names, and the lower-case ones below into file names.
const char *kLaneName[4] = {"Left", "Down", "Up", "Right"};
const char *kLaneFile[4] = {"left", "down", "up", "right"};
const Rgb kLaneColour[4] = {
    {0.76, 0.3, 1.0}, {0.13, 0.8, 0.93}, {0.2, 0.88, 0.42}, {1.0, 0.25, 0.36}};
// Cairo's y axis points down, so a positive angle turns clockwise on screen: M_PI / 2 points down
// and -M_PI / 2 points up.
const double kLaneAngle[4] = {M_PI, M_PI / 2, -M_PI / 2, 0};
const Rgb kBoneWhite{0.96, 0.94, 0.88};
const Rgb kNight{0.1, 0.07, 0.18};

// An arrow pointing along `angle` (0 = right), centred on (cx, cy), `s` pixels across.
void ArrowPath(cairo_t *cr, double cx, double cy, double s, double angle) {
    // Only builds the path; the caller fills it. Cairo converts points as they are added and
    // doesn't keep the path in its saved state, so the arrow survives the restore while the
    // rotation is gone. An outline drawn afterwards uses the caller's transform.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, s * 0.46, 0);
    cairo_line_to(cr, s * 0.02, -s * 0.42);
    cairo_line_to(cr, s * 0.02, -s * 0.17);
    cairo_line_to(cr, -s * 0.42, -s * 0.17);
    cairo_line_to(cr, -s * 0.42, s * 0.17);
    cairo_line_to(cr, s * 0.02, s * 0.17);
    cairo_line_to(cr, s * 0.02, s * 0.42);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Arrow(Painter &p, double cx, double cy, double s, int lane, Rgb fill, double outline,
           double alpha = 1.0) {
    ArrowPath(p.cr(), cx, cy, s, kLaneAngle[lane]);
    p.FillOutline(fill, outline, alpha);
    // A bone-white shine along the upper edge.
    cairo_save(p.cr());
    // The arrow is built a second time because drawing it used up the first path. As a clip it
    // keeps the shine inside the arrow, and the surrounding save and restore lift the clip again.
    ArrowPath(p.cr(), cx, cy, s, kLaneAngle[lane]);
    cairo_clip(p.cr());
    // Placed in screen coordinates, not turned with the arrow, so the light comes from above in
    // all four lanes.
    p.Ellipse(cx - s * 0.1, cy - s * 0.22, s * 0.45, s * 0.14);
    p.SetColour({1, 1, 1}, 0.35 * alpha);
    cairo_fill(p.cr());
    cairo_restore(p.cr());
}

// A clip that shows one still image for `length` seconds. Callers add curves for fading or scaling
// before they hand it to a controller.
ControllerFile::Clip ImageClip(const std::string &name, const std::string &image, double length,
                               bool loop = false) {
    ControllerFile::Clip c;
    c.name = name;
    c.image = image;
    c.length = length;
    c.loop = loop;
    return c;
}

void Backdrop(Painter &p, Rgb top, Rgb bottom, Rgb pattern) {
    p.VerticalGradient(0, 0, p.width(), p.height(), top, bottom);
    // A faint pattern of crossed bones.
    cairo_t *cr = p.cr();
    // Both loops run one step past the edge, so bones that straddle the right or bottom border are
    // drawn too. On 1280 × 720 this makes 7 rows of 9 bones.
    for (int y = 0; y < p.height() + 120; y += 120) {
        // Odd rows start 80 pixels further right, half the spacing, which staggers the pattern
        // like bricks.
        for (int x = (y / 120) % 2 * 80; x < p.width() + 160; x += 160) {
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, 0.6);
            p.SetColour(pattern, 0.12);
            cairo_set_line_width(cr, 10);
            cairo_move_to(cr, -30, 0);
            cairo_line_to(cr, 30, 0);
            cairo_stroke(cr);
            // The four knobs share one fill, so the faint colour isn't laid down twice where two
            // of them overlap.
            p.Circle(-32, -6, 8);
            p.Circle(-32, 6, 8);
            p.Circle(32, -6, 8);
            p.Circle(32, 6, 8);
            cairo_fill(cr);
            cairo_restore(cr);
        }
    }
}

// Darkens the picture towards its edges, so it has to come after the backdrop and before text that
// should stay bright. On 1280 × 720 the centre is clear up to a radius of 216 and full strength
// would be reached at 896. A corner, 734 pixels out, gets about 76 % of `strength`.
void Vignette(Painter &p, double strength) {
    cairo_pattern_t *g =
        cairo_pattern_create_radial(p.width() / 2.0, p.height() / 2.0, p.height() * 0.3,
                                    p.width() / 2.0, p.height() / 2.0, p.width() * 0.7);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, strength);
    cairo_set_source(p.cr(), g);
    cairo_paint(p.cr());
    // The context holds its own reference to the source pattern, so this only gives up ours.
    cairo_pattern_destroy(g);
}

} // namespace

UiArt::UiArt(const ContentData &data, std::filesystem::path assets)
    : data_(data), assets_(std::move(assets)) {}

// Writes the note and hold pictures for each lane, adds four animations per lane to one common
// sheet, and writes a receptor and a splash controller that refer to it. The sheet itself is
// written last, once it has the animations of all lanes.
void UiArt::WriteNotes() const {
    const auto dir = assets_ / "ui" / "notes";
    std::filesystem::create_directories(dir);
    SpriteSheet sheet(160, 160);
    for (int lane = 0; lane < 4; ++lane) {
        const Rgb c = kLaneColour[lane];
        {
            Painter p(112, 112);
            Arrow(p, 56, 56, 98, lane, c, 6);
            p.Save(dir / ("note-" + std::string(kLaneFile[lane]) + ".png"));
        }
        for (int end = 0; end < 2; ++end) {
            // A hold trail is made of a repeatable body and an end piece. Both run off the canvas
            // at the top, and the body at the bottom as well, so no outline crosses the trail
            // where two pieces meet.
            Painter p(44, 56);
            cairo_t *cr = p.cr();
            if (end) {
                cairo_move_to(cr, 6, -4);
                cairo_line_to(cr, 6, 34);
                // With y pointing down, going backwards from M_PI to 0 passes through the lowest
                // point, so the trail ends in a half circle that reaches y = 50.
                cairo_arc_negative(cr, 22, 34, 16, M_PI, 0);
                cairo_line_to(cr, 38, -4);
                cairo_close_path(cr);
            } else {
                cairo_rectangle(cr, 6, -4, 32, 64);
            }
            p.FillOutline(Painter::Mix(c, {1, 1, 1}, 0.15), 5, 0.92);
            // The shine follows the same plan: it runs off both ends of the body, but on the end
            // piece it stops at y = 34, where the curve begins.
            p.RoundRect(17, end ? 4 : -4, 10, end ? 30 : 64, 5);
            p.SetColour({1, 1, 1}, 0.35);
            cairo_fill(cr);
            p.Save(dir / (std::string(end ? "hold-end-" : "hold-") + kLaneFile[lane] + ".png"));
        }
        const std::string L = kLaneName[lane];
        auto frame = [&](auto draw) {
            auto painter = std::make_unique<Painter>(160, 160);
            draw(*painter);
            return painter;
        };
        // The surfaces passed to the sheet belong to these painters, so a painter must not be
        // destroyed before AddAnimation has run. Moving them here afterwards keeps them until the
        // lane is finished.
        std::vector<std::unique_ptr<Painter>> keep;
        auto add = [&](const std::string &anim, std::vector<std::unique_ptr<Painter>> frames) {
            std::vector<cairo_surface_t *> surfaces;
            for (auto &f : frames)
                surfaces.push_back(f->surface());
            auto names = sheet.AddAnimation(anim, surfaces);
            for (auto &f : frames)
                keep.push_back(std::move(f));
            return names;
        };
        std::vector<std::unique_ptr<Painter>> v;
        v.push_back(frame([&](Painter &p) { Arrow(p, 80, 80, 104, lane, {0.55, 0.6, 0.72}, 6); }));
        auto normal = add(L + " Normal", std::move(v));
        // The vector was moved into `add`, which leaves its contents unspecified. Clearing it
        // makes it a known empty vector for the next animation.
        v.clear();
        // Pressing shrinks the arrow from its resting size of 104 to 92, then lets it spring back
        // slightly to 96, in a muted lane colour.
        for (int i = 0; i < 2; ++i)
            v.push_back(frame([&](Painter &p) {
                Arrow(p, 80, 80, i == 0 ? 92 : 96, lane, Painter::Mix(c, {0.4, 0.42, 0.55}, 0.5),
                      6);
            }));
        auto pressed = add(L + " Pressed", std::move(v));
        v.clear();
        // Three frames that die down together: the glow shrinks from 70 to 58 and fades from 0.35
        // to 0.19, while the arrow goes from 112 to 104, the size it has at rest.
        for (int i = 0; i < 3; ++i)
            v.push_back(frame([&](Painter &p) {
                p.Circle(80, 80, 70 - i * 6);
                p.SetColour(Painter::Mix(c, {1, 1, 1}, 0.5), 0.35 - i * 0.08);
                cairo_fill(p.cr());
                Arrow(p, 80, 80, 112 - i * 4, lane, Painter::Mix(c, {1, 1, 1}, 0.35 - i * 0.12), 6);
            }));
        auto hit = add(L + " Hit", std::move(v));
        v.clear();
        for (int i = 0; i < 5; ++i)
            v.push_back(frame([&](Painter &p) {
                if (i == 4)
                    return; // The last frame is empty so nothing stays behind.
                cairo_t *cr = p.cr();
                // The ring of eight drops widens from 30 to 72 pixels over four frames while its
                // opacity falls from 1.0 to 0.34.
                const double r = 30 + i * 14, a = 1.0 - i * 0.22;
                for (int k = 0; k < 8; ++k) {
                    // The lane number turns the ring by 0.3 radians per lane, so splashes side by
                    // side don't look identical.
                    double ang = k * M_PI / 4 + lane * 0.3;
                    cairo_save(cr);
                    cairo_translate(cr, 80 + std::cos(ang) * r, 80 + std::sin(ang) * r);
                    cairo_rotate(cr, ang);
                    p.Ellipse(0, 0, 16 - i * 2, 7 - i);
                    cairo_restore(cr);
                    p.FillOutline(Painter::Mix(c, {1, 1, 1}, 0.3), 3, a);
                }
                p.Circle(80, 80, 22 - i * 4);
                p.SetColour({1, 1, 1}, a * 0.8);
                cairo_fill(cr);
            }));
        auto splash = add(L + " Splash", std::move(v));

        // This controller has states but no parameters or transitions, so nothing inside it moves
        // from one state to another; the state has to be chosen by name.
        ControllerFile receptor;
        receptor.FrameClip("normal", "notes.xml", normal, 24, false);
        receptor.FrameClip("pressed", "notes.xml", pressed, 24, false);
        receptor.FrameClip("hit", "notes.xml", hit, 24, false);
        receptor.State("Normal", "normal");
        receptor.State("Pressed", "pressed");
        receptor.State("Hit", "hit");
        receptor.Default("Normal");
        receptor.Write(dir / ("receptor-" + std::string(kLaneFile[lane]) + ".json"));

        // Two states share one clip so that the splash can restart. The first Hit leads from Idle
        // to A, clearing it leads to B, and setting it again leads back to A. A Hit that merely
        // stays true changes nothing. No transition returns to Idle, which is why the clip has to
        // end on its empty frame.
        ControllerFile sp;
        sp.Bool("Hit", false);
        sp.FrameClip("splash", "notes.xml", splash, 24, false);
        sp.State("Idle", "");
        sp.State("Splash A", "splash");
        sp.State("Splash B", "splash");
        sp.Default("Idle");
        sp.Transition("Idle", "Splash A", {{"Hit", "if"}});
        sp.Transition("Splash A", "Splash B", {{"Hit", "ifnot"}});
        sp.Transition("Splash B", "Splash A", {{"Hit", "if"}});
        sp.Write(dir / ("splash-" + std::string(kLaneFile[lane]) + ".json"));
    }
    sheet.Write(dir, "notes");
}

// Writes the rating words, the countdown captions and the bars, with one controller for the
// ratings and one for the countdown.
void UiArt::WriteHud() const {
    const auto ratings = assets_ / "ui" / "ratings";
    const auto count = assets_ / "ui" / "countdown";
    const auto hud = assets_ / "ui" / "hud";
    for (const auto &d : {ratings, count, hud})
        std::filesystem::create_directories(d);

    struct Label {
        const char *file;
        const char *text;
        Rgb colour;
    };
    const Label kRatings[4] = {{"sick.png", "SICK!!", {1.0, 0.82, 0.2}},
                               {"good.png", "GOOD", {0.35, 0.92, 0.45}},
                               {"bad.png", "BAD", {0.45, 0.65, 1.0}},
                               {"shit.png", "SHIT", {0.72, 0.5, 0.3}}};
    for (const auto &r : kRatings) {
        Painter p(320, 120);
        cairo_save(p.cr());
        // The origin moves to the middle of the canvas first, so the slight tilt turns the word
        // about its own centre. The text is limited to 300 of the 320 pixels to leave room for it.
        cairo_translate(p.cr(), 160, 60);
        cairo_rotate(p.cr(), -0.06);
        p.Text(r.text, 0, 0, 72, r.colour, 7, true, 1.0, 300);
        cairo_restore(p.cr());
        p.Save(ratings / r.file);
    }
    {
        ControllerFile c;
        // The clip names no image, so one controller can serve all four rating pictures. The word
        // starts at 1.25 times its size, settles within 0.1 s, and fades from 0.35 s on.
        ControllerFile::Clip pop;
        pop.name = "pop";
        pop.length = 0.6;
        pop.curves.push_back({"scale.x", {{0, 1.25}, {0.1, 1.0}, {0.6, 0.95}}});
        pop.curves.push_back({"scale.y", {{0, 1.25}, {0.1, 1.0}, {0.6, 0.95}}});
        pop.curves.push_back({"color.a", {{0, 1}, {0.35, 1}, {0.6, 0}}});
        // Fires at the very end of the clip, when the opacity has reached zero, so the removal
        // can't be seen.
        pop.events.push_back({0.6, "DestroyThing"});
        c.AddClip(pop);
        c.State("Pop", "pop");
        c.Write(ratings / "rating.json");
    }

    const Label kCount[3] = {{"ready.png", "Ready?", {0.45, 0.85, 1.0}},
                             {"set.png", "Set", {1.0, 0.8, 0.3}},
                             {"go.png", "Go", {1.0, 0.35, 0.5}}};
    for (const auto &l : kCount) {
        Painter p(560, 220);
        p.Text(l.text, 280, 110, 150, l.colour, 10, true, 1.0, 530);
        p.Save(count / l.file);
    }
    {
        ControllerFile c;
        c.Bool("IsActive", false);
        c.Trigger("Ready?");
        c.Trigger("Set");
        c.Trigger("Go");
        // An invisible clip for the default state, so no caption shows before the first trigger.
        ControllerFile::Clip hidden;
        hidden.name = "hidden";
        hidden.length = 0.1;
        hidden.curves.push_back({"color.a", {{0, 0}}});
        c.AddClip(hidden);
        // Each entry serves as both state name and trigger name, and is paired by index with the
        // picture in kCount. The order of the two arrays must agree.
        const char *names[3] = {"Ready?", "Set", "Go"};
        for (int i = 0; i < 3; ++i) {
            // The clip name contains the whole file name, as in "caption-go.png". The State calls
            // below build the same string again, so a change has to be made in both places.
            auto clip = ImageClip(std::string("caption-") + kCount[i].file, kCount[i].file, 0.5);
            clip.curves.push_back({"color.a", {{0, 1}, {0.25, 1}, {0.5, 0}}});
            clip.curves.push_back({"scale.x", {{0, 1.15}, {0.12, 1.0}}});
            clip.curves.push_back({"scale.y", {{0, 1.15}, {0.12, 1.0}}});
            c.AddClip(clip);
        }
        c.State("Hidden", "hidden");
        for (int i = 0; i < 3; ++i)
            c.State(names[i], std::string("caption-") + kCount[i].file);
        c.Default("Hidden");
        // A caption can be triggered from whatever state is current, so a new one may cut off the
        // last. None leads back to Hidden, but each clip ends at opacity 0.
        for (int i = 0; i < 3; ++i)
            c.AnyState(names[i], {{names[i], "trigger"}});
        c.Write(count / "countdown.json");
    }

    {
        Painter p(640, 36);
        cairo_t *cr = p.cr();
        p.RoundRect(3, 3, 634, 30, 14);
        cairo_rectangle(cr, 20, 9, 600, 18);
        // With the even-odd rule the inner rectangle becomes a hole in the frame instead of being
        // filled. The hole is 600 × 18, the exact size of the two bars painted next. The rule
        // stays set on the context, hence the reset afterwards.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        p.FillOutline({0.12, 0.1, 0.16}, 4);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        p.Save(hud / "healthbar.png");
    }
    for (int side = 0; side < 2; ++side) {
        Painter p(600, 18);
        Rgb c = side == 0 ? Rgb{0.35, 0.9, 0.4} : Rgb{0.95, 0.28, 0.35};
        p.VerticalGradient(0, 0, 600, 18, Painter::Mix(c, {1, 1, 1}, 0.3), Painter::Shade(c, 0.75));
        p.Save(hud / (side == 0 ? "healthbar-player.png" : "healthbar-enemy.png"));
    }
    {
        Painter p(400, 20);
        p.RoundRect(2, 2, 396, 16, 8);
        p.FillOutline({0.12, 0.1, 0.16}, 3);
        p.Save(hud / "timebar.png");
        // The fill is 8 pixels smaller than the frame in both directions, which leaves a 4-pixel
        // margin on each side when it is centred.
        Painter f(392, 12);
        f.RoundRect(0, 0, 392, 12, 6);
        f.SetColour(kBoneWhite);
        cairo_fill(f.cr());
        f.Save(hud / "timebar-fill.png");
    }
}

// Writes the pause screen, the game over screen with its animated player, and the fades.
void UiArt::WriteScreens() const {
    const auto pause = assets_ / "ui" / "pause";
    const auto over = assets_ / "ui" / "gameover";
    const auto fade = assets_ / "ui" / "fade";
    for (const auto &d : {pause, over, fade})
        std::filesystem::create_directories(d);

    {
        Painter p(1280, 720);
        // A translucent coat over the empty canvas: 38 % of whatever lies behind the overlay still
        // shows through.
        p.SetColour({0.03, 0.02, 0.06}, 0.62);
        cairo_paint(p.cr());
        p.Text("PAUSED", 640, 90, 84, kBoneWhite, 7);
        p.Save(pause / "overlay.png");
    }
    {
        Painter p(520, 150);
        p.RoundRect(8, 8, 504, 134, 30);
        p.FillOutline({0.2, 0.16, 0.3}, 6, 0.9);
        p.Save(pause / "item.png");
    }
    const char *buttons[3] = {"up.png", "down.png", "ok.png"};
    // The first two buttons get an arrow, up and then down; the third gets a tick drawn as one
    // thick line through three points.
    for (int i = 0; i < 3; ++i) {
        Painter p(120, 120);
        p.Circle(60, 60, 52);
        p.FillOutline({0.22, 0.18, 0.32}, 6, 0.9);
        if (i < 2) {
            ArrowPath(p.cr(), 60, 60, 64, i == 0 ? -M_PI / 2 : M_PI / 2);
            p.FillOutline(kBoneWhite, 4);
        } else {
            cairo_move_to(p.cr(), 34, 62);
            cairo_line_to(p.cr(), 52, 82);
            cairo_line_to(p.cr(), 88, 40);
            p.SetColour(kBoneWhite);
            cairo_set_line_width(p.cr(), 12);
            cairo_stroke(p.cr());
        }
        p.Save(pause / buttons[i]);
    }

    {
        Painter p(1280, 720);
        p.VerticalGradient(0, 0, 1280, 720, {0.05, 0.02, 0.08}, {0.16, 0.04, 0.1});
        // The vignette goes between gradient and title, so the edges darken but the letters don't.
        Vignette(p, 0.7);
        p.Text("GAME OVER", 640, 110, 96, {0.95, 0.3, 0.35}, 8);
        p.Save(over / "background.png");
    }
    // The defeated player: bf crumples into a pile of bones, skull on top.
    {
        const CharacterInfo *bf = data_.FindCharacter("bf");
        if (!bf)
            throw std::runtime_error("characters.json has no \"bf\"");
        CharacterArt art(*bf);
        const int fw = 420, fh = 380;
        SpriteSheet sheet(fw, fh);
        std::vector<std::unique_ptr<Painter>> keep;
        // Draws the heap from back to front, so later pieces cover earlier ones. `glow` above zero
        // adds a halo behind it, and `bounce` lifts only the skull, in pixels above its resting
        // place.
        auto pile = [&](Painter &p, double glow, double bounce) {
            cairo_t *cr = p.cr();
            const Rgb bone = bf->bone;
            const double gy = fh - 20.0;
            if (glow > 0) {
                p.Ellipse(fw / 2.0, gy - 40, 170, 70);
                p.SetColour({0.6, 0.9, 1.0}, glow * 0.45);
                cairo_fill(cr);
            }
            const double cx = fw / 2.0;
            p.CartoonBone(cx - 150, gy - 12, cx - 40, gy - 34, 16, bone, 5);
            p.CartoonBone(cx + 30, gy - 14, cx + 150, gy - 26, 16, bone, 5);
            p.CartoonBone(cx - 80, gy - 44, cx + 60, gy - 8, 16, bone, 5);
            // The jacket, crumpled, with the ribcage showing through.
            p.RoundRect(cx - 70, gy - 78, 140, 62, 22);
            p.FillOutline(bf->outfit, 5);
            p.RoundRect(cx - 34, gy - 74, 68, 52, 16);
            p.FillOutline(bone, 4);
            p.SetColour(Painter::kInk);
            cairo_set_line_width(cr, 4);
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, cx - 26, gy - 64 + i * 14);
                cairo_line_to(cr, cx + 26, gy - 64 + i * 14);
            }
            cairo_stroke(cr);
            for (int side = -1; side <= 1; side += 2) {
                p.Ellipse(cx + side * 175, gy - 14, 34, 16);
                p.FillOutline(Painter::Shade(bf->outfit, 0.6), 5);
            }
            CharacterArt::Pose face;
            face.frown = true;
            face.tilt = -18;
            art.DrawHead(p, face, fw / 2.0 + 20, gy - 110 - bounce, 52, glow <= 0);
        };
        // Step `i` runs from 0 to 4. The figure loses 25 pixels of height per step, from 320 down
        // to 220, while it tilts, leans and squashes further each time.
        auto collapse = [&](int i, Painter &p) {
            CharacterArt::Pose s;
            s.tint = 0.6;
            s.frown = true;
            s.sweat = true;
            s.squash = 0.15 * i;
            s.tilt = -6.0 * i;
            s.lean = -0.03 * i;
            s.handLy = -0.2 + 0.08 * i;
            s.handRy = -0.2 + 0.08 * i;
            art.Draw(p, s, fw / 2.0, fh - 8.0, 320 - i * 25);
        };
        std::vector<cairo_surface_t *> frames;
        // Five frames of collapse are followed by three of the heap. In those the skull comes down
        // from 20 to 10 to 0 pixels, so it lands on the last frame.
        for (int i = 0; i < 8; ++i) {
            keep.push_back(std::make_unique<Painter>(fw, fh));
            if (i < 5)
                collapse(i, *keep.back());
            else
                pile(*keep.back(), 0, (7 - i) * 10.0);
            frames.push_back(keep.back()->surface());
        }
        auto start = sheet.AddAnimation("Bf-Ded-Start", frames);
        frames.clear();
        for (int i = 0; i < 2; ++i) {
            keep.push_back(std::make_unique<Painter>(fw, fh));
            pile(*keep.back(), 0, i * 4.0);
            frames.push_back(keep.back()->surface());
        }
        auto loop = sheet.AddAnimation("Bf-Ded", frames);
        frames.clear();
        // The answer to a button press: the halo fades from 1.0 to 0.5 while the skull drops from
        // 14 to 6 pixels above its place.
        for (int i = 0; i < 3; ++i) {
            keep.push_back(std::make_unique<Painter>(fw, fh));
            pile(*keep.back(), 1.0 - i * 0.25, 14.0 - i * 4);
            frames.push_back(keep.back()->surface());
        }
        auto press = sheet.AddAnimation("Bf-Ded-Press", frames);
        sheet.Write(over, "sheet");

        ControllerFile c;
        ControllerFile::Clip fall;
        fall.name = "ded-start";
        fall.atlas = "sheet.xml";
        fall.frames = start;
        // Has to agree with the 12.0 that the event time below is divided by. Eight frames at this
        // rate last 0.67 s.
        fall.fps = 12;
        // The music starts as the bones land, at the end of the fall.
        fall.events.push_back({static_cast<double>(start.size()) / 12.0, "PlayMusic"});
        c.AddClip(fall);
        c.FrameClip("ded-loop", "sheet.xml", loop, 3, true);
        c.FrameClip("ded-press", "sheet.xml", press, 12, false);
        c.State("Bf-Ded-Start", "ded-start");
        c.State("Bf-Ded", "ded-loop");
        c.State("Bf-Ded-Press", "ded-press");
        c.Default("Bf-Ded-Start");
        // The fall passes into the loop without a condition. No transition leads to Bf-Ded-Press,
        // so that state has to be chosen by name.
        c.Transition("Bf-Ded-Start", "Bf-Ded", {}, true, 1.0);
        c.Write(over / "bf-dead.json");
    }
    const char *labels[3] = {"RETRY", "MENU", "SKIP"};
    const char *files[3] = {"retry.png", "back.png", "skip.png"};
    for (int i = 0; i < 3; ++i) {
        Painter p(300, 90);
        p.RoundRect(6, 6, 288, 78, 26);
        p.FillOutline(i == 0   ? Rgb{0.3, 0.7, 0.4}
                      : i == 1 ? Rgb{0.35, 0.4, 0.7}
                               : Rgb{0.75, 0.55, 0.2},
                      5);
        p.Text(labels[i], 150, 45, 40, kBoneWhite, 4, true, 1.0, 270);
        p.Save(over / files[i]);
    }
    {
        Painter p(90, 90);
        cairo_t *cr = p.cr();
        cairo_new_path(cr);
        // Cairo raises the end angle until it passes the start, so M_PI to 0 becomes the upper
        // half circle. It is stroked twice, 14 wide in ink and 8 wide in grey, which leaves 3
        // pixels of outline on each side.
        cairo_arc(cr, 45, 38, 20, M_PI, 0);
        p.SetColour(Painter::kInk);
        cairo_set_line_width(cr, 14);
        cairo_stroke_preserve(cr);
        p.SetColour({0.75, 0.75, 0.8});
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        // Drawn after the shackle so that the body covers its two open ends.
        p.RoundRect(16, 38, 58, 44, 8);
        p.FillOutline({0.95, 0.75, 0.2}, 5);
        p.Circle(45, 58, 7);
        p.SetColour(Painter::kInk);
        cairo_fill(cr);
        p.Save(over / "lock.png");
    }

    for (int white = 0; white < 2; ++white) {
        // A plain colour needs no detail, so 64 × 36 is enough; it has the same proportions as the
        // 1280 × 720 screens.
        Painter p(64, 36);
        p.SetColour(white ? Rgb{1, 1, 1} : Rgb{0, 0, 0});
        cairo_paint(p.cr());
        p.Save(fade / (white ? "white.png" : "black.png"));
    }
    {
        // Both triggers start the same fade to black. It ends fully opaque and no transition leads
        // back to Clear, so the screen stays dark once it has faded.
        ControllerFile c;
        c.Trigger("Transition");
        c.Trigger("Change");
        auto clear = ImageClip("clear", "black.png", 0.1);
        clear.curves.push_back({"color.a", {{0, 0}}});
        auto dark = ImageClip("fade", "black.png", 0.5);
        dark.curves.push_back({"color.a", {{0, 0}, {0.5, 1}}});
        c.AddClip(clear);
        c.AddClip(dark);
        c.State("Clear", "clear");
        c.State("Fade", "fade");
        c.Default("Clear");
        c.AnyState("Fade", {{"Transition", "trigger"}});
        c.AnyState("Fade", {{"Change", "trigger"}});
        c.Write(fade / "black.json");
    }
    {
        // The reverse of the black fade: the flash starts opaque and ends invisible, so it needs
        // no way back to Clear.
        ControllerFile c;
        c.Trigger("Start");
        auto clear = ImageClip("clear", "white.png", 0.1);
        clear.curves.push_back({"color.a", {{0, 0}}});
        auto flash = ImageClip("flash", "white.png", 1.0);
        flash.curves.push_back({"color.a", {{0, 1}, {1.0, 0}}});
        c.AddClip(clear);
        c.AddClip(flash);
        c.State("Clear", "clear");
        c.State("Flash", "flash");
        c.Default("Clear");
        c.AnyState("Flash", {{"Start", "trigger"}});
        c.Write(fade / "white.json");
    }
}

// Writes the logo, the menu backgrounds, the animated main menu entries and the difficulty labels.
void UiArt::WriteMenus() const {
    const auto menu = assets_ / "ui" / "menu";
    const auto diff = assets_ / "ui" / "difficulty";
    for (const auto &d : {menu, diff})
        std::filesystem::create_directories(d);

    {
        Painter p(720, 400);
        cairo_t *cr = p.cr();
        // A grinning skull wearing headphones, over the name.
        CharacterInfo mascot;
        mascot.kind = "enemy";
        mascot.bone = {0.97, 0.95, 0.88};
        mascot.eyes = {1.0, 0.3, 0.55};
        mascot.outfit = {0.3, 0.5, 1.0};
        mascot.accent = {1.0, 0.8, 0.2};
        mascot.hat = "";
        CharacterArt art(mascot);
        cairo_new_path(cr);
        // The band of the headphones shares its centre with the skull and is drawn first, so the
        // head covers its inside. The ear cups come last, centred on the two ends of the band at
        // 100 pixels to either side.
        cairo_arc(cr, 360, 130, 100, M_PI, 2 * M_PI);
        p.SetColour(Painter::kInk);
        cairo_set_line_width(cr, 26);
        cairo_stroke_preserve(cr);
        p.SetColour({0.3, 0.5, 1.0});
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
        CharacterArt::Pose face;
        face.mouth = 0.6;
        art.DrawHead(p, face, 360, 130, 86, false);
        for (int side = -1; side <= 1; side += 2) {
            p.RoundRect(360 + side * 100 - 22, 100, 44, 70, 18);
            p.FillOutline({1.0, 0.35, 0.55}, 6);
        }
        cairo_save(cr);
        cairo_translate(cr, 360, 310);
        cairo_rotate(cr, -0.04);
        // Fitted well inside the 720 px canvas: the tilt lifts one end and lowers the other.
        p.Text("MARROWBEAT", 0, 0, 96, {1.0, 0.82, 0.25}, 9, true, 1.0, 660);
        cairo_restore(cr);
        p.Save(menu / "logo.png");
    }
    {
        Painter p(1280, 720);
        Backdrop(p, {0.16, 0.08, 0.3}, {0.45, 0.12, 0.35}, {1, 1, 1});
        Vignette(p, 0.5);
        p.Save(menu / "title-bg.png");
    }
    {
        Painter p(600, 80);
        p.Text("PRESS ENTER", 300, 40, 56, kBoneWhite, 5, true, 1.0, 590);
        p.Save(menu / "press-start.png");
        ControllerFile c;
        // The text blinks slowly until Pressed is set and quickly while it stays set. Both clips
        // begin and end at full opacity, so their loops join without a jump.
        c.Bool("Pressed", false);
        auto idle = ImageClip("blink", "press-start.png", 1.2, true);
        idle.curves.push_back({"color.a", {{0, 1}, {0.6, 0.35}, {1.2, 1}}});
        auto pressed = ImageClip("flash", "press-start.png", 0.16, true);
        pressed.curves.push_back({"color.a", {{0, 1}, {0.08, 0.2}, {0.16, 1}}});
        c.AddClip(idle);
        c.AddClip(pressed);
        c.State("Idle", "blink");
        c.State("Pressed", "flash");
        c.Default("Idle");
        c.Transition("Idle", "Pressed", {{"Pressed", "if"}});
        c.Transition("Pressed", "Idle", {{"Pressed", "ifnot"}});
        c.Write(menu / "press-start.json");
    }
    {
        Painter p(1280, 720);
        p.SetColour({0, 0, 0});
        cairo_paint(p.cr());
        p.Text("a skeleton crew production", 640, 360, 40, kBoneWhite, 0, false);
        p.Save(menu / "intro.png");
        // Wait shows no image and has no transition to Intro, so the intro starts only when that
        // state is chosen by name. Its event fires at 2.5 s, just as the picture has faded out.
        ControllerFile c;
        ControllerFile::Clip wait;
        wait.name = "wait";
        wait.length = 0.1;
        c.AddClip(wait);
        auto intro = ImageClip("intro", "intro.png", 2.5);
        intro.curves.push_back({"color.a", {{0, 0}, {0.5, 1}, {2.0, 1}, {2.5, 0}}});
        intro.events.push_back({2.5, "triggerAnimation"});
        c.AddClip(intro);
        c.State("Wait", "wait");
        c.State("Intro", "intro");
        c.Default("Wait");
        c.Write(menu / "intro.json");
    }
    struct Panel {
        const char *file;
        Rgb top, bottom;
    };
    const Panel kPanels[4] = {{"menu-bg.png", {0.95, 0.55, 0.2}, {0.75, 0.2, 0.35}},
                              {"freeplay-bg.png", {0.2, 0.35, 0.75}, {0.35, 0.15, 0.55}},
                              {"story-bg.png", {0.95, 0.75, 0.25}, {0.85, 0.45, 0.2}},
                              {"options-bg.png", {0.25, 0.6, 0.5}, {0.12, 0.3, 0.4}}};
    // The four backgrounds differ only in their gradient; pattern and vignette are the same.
    for (const auto &panel : kPanels) {
        Painter p(1280, 720);
        Backdrop(p, panel.top, panel.bottom, {1, 1, 1});
        Vignette(p, 0.35);
        p.Save(menu / panel.file);
    }
    {
        ControllerFile c;
        c.Int("SelectedMenu", 0);
        c.Trigger("Click");
        auto idle = ImageClip("idle", "menu-bg.png", 0.1);
        auto flash = ImageClip("flash", "menu-bg.png", 0.6);
        // Red stays at full while green and blue dip to 0.7 twice, so the background pulses
        // towards red. The transition back to Idle has no condition.
        flash.curves.push_back({"color.r", {{0, 1}, {0.6, 1}}});
        flash.curves.push_back({"color.g", {{0, 1}, {0.1, 0.7}, {0.2, 1}, {0.3, 0.7}, {0.4, 1}}});
        flash.curves.push_back({"color.b", {{0, 1}, {0.1, 0.7}, {0.2, 1}, {0.3, 0.7}, {0.4, 1}}});
        c.AddClip(idle);
        c.AddClip(flash);
        c.State("Idle", "idle");
        c.State("Flash", "flash");
        c.Default("Idle");
        c.AnyState("Flash", {{"Click", "trigger"}});
        c.Transition("Flash", "Idle", {}, true, 1.0);
        c.Write(menu / "menu-bg.json");
    }
    {
        SpriteSheet sheet(480, 120);
        std::vector<std::unique_ptr<Painter>> keep;
        struct Entry {
            const char *anim;
            const char *text;
            const char *file;
        };
        const Entry kEntries[3] = {{"Story", "STORY MODE", "story.json"},
                                   {"Freeplay", "FREEPLAY", "freeplay.json"},
                                   {"Options", "OPTIONS", "options.json"}};
        std::vector<std::vector<std::string>> names;
        // Every frame of an entry is shrunk by the same factor, so that its largest text fits
        // inside the glow frame (x 20 … 460) with room to spare and the selected pulse keeps
        // its growth.
        constexpr double kLargest = 70, kInside = 400;
        for (const auto &e : kEntries) {
            std::vector<cairo_surface_t *> frames;
            // A canvas of one pixel is enough here, because it is used only to measure the text.
            Painter measure(1, 1);
            // The limit of 1.0 stops short words from being enlarged. If a word were 500 pixels
            // wide at size 70, fit would be 0.8, and the sizes 62 and 70 would become 49.6 and 56.
            const double fit =
                std::min(1.0, kInside / measure.TextInkWidth(e.text, kLargest, 6, true));
            auto make = [&](Rgb fill, double size, double glow) {
                size *= fit;
                // The painters stay in `keep` until the sheet has been written. The reference
                // below stays valid when the vector grows, because the vector holds pointers and
                // the painters themselves don't move.
                keep.push_back(std::make_unique<Painter>(480, 120));
                Painter &p = *keep.back();
                if (glow > 0) {
                    p.RoundRect(20, 14, 440, 92, 40);
                    p.SetColour({1, 1, 1}, glow);
                    cairo_fill(p.cr());
                }
                p.Text(e.text, 240, 60, size, fill, 6, true, 1.0, kInside);
                return p.surface();
            };
            frames = {make(kBoneWhite, 62, 0)};
            auto idle = sheet.AddAnimation(std::string(e.anim) + " Idle", frames);
            // The selected entry swells from 68 to 70 and back under a stronger glow. The clip
            // loops, and its first and last frames are alike.
            frames = {make({1.0, 0.85, 0.25}, 68, 0.12), make({1.0, 0.9, 0.4}, 70, 0.2),
                      make({1.0, 0.85, 0.25}, 68, 0.12)};
            auto sel = sheet.AddAnimation(std::string(e.anim) + " Selected", frames);
            // Alternates between white with a glow and gold without one. Looped at 16 frames per
            // second, this flickers eight times a second.
            frames = {make({1, 1, 1}, 70, 0.35), make({1.0, 0.85, 0.25}, 70, 0.0)};
            auto clicked = sheet.AddAnimation(std::string(e.anim) + " Clicked", frames);
            ControllerFile c;
            c.Bool("isSelected", false);
            c.Trigger("Clicked");
            c.FrameClip("idle", "entries.xml", idle, 12, false);
            c.FrameClip("selected", "entries.xml", sel, 8, true);
            c.FrameClip("clicked", "entries.xml", clicked, 16, true);
            c.State("Idle", "idle");
            c.State("Selected", "selected");
            c.State("Clicked", "clicked");
            c.Default("Idle");
            c.AnyState("Clicked", {{"Clicked", "trigger"}}, false);
            // Idle and Selected follow the isSelected flag in both directions. Clicked has no
            // transition out, so it keeps flickering until another state is chosen.
            c.Transition("Idle", "Selected", {{"isSelected", "if"}});
            c.Transition("Selected", "Idle", {{"isSelected", "ifnot"}});
            c.Write(menu / e.file);
        }
        // Written after the loop because all three entries share this sheet; their controllers
        // already refer to it by name.
        sheet.Write(menu, "entries");
    }
    struct Diff {
        const char *file;
        const char *text;
        int width;
        Rgb colour;
    };
    const Diff kDiffs[3] = {{"easy.png", "EASY", 240, {0.4, 0.95, 0.45}},
                            {"normal.png", "NORMAL", 300, {1.0, 0.85, 0.25}},
                            {"hard.png", "HARD", 240, {1.0, 0.32, 0.4}}};
    // The longer word has a wider canvas, so the three labels can share one letter size. The text
    // may use all but 10 pixels of the width.
    for (const auto &d : kDiffs) {
        Painter p(d.width, 80);
        p.Text(d.text, d.width / 2.0, 40, 56, d.colour, 6, true, 1.0, d.width - 10);
        p.Save(diff / d.file);
    }
    for (int side = 0; side < 2; ++side) {
        Painter p(60, 80);
        ArrowPath(p.cr(), 30, 40, 56, side == 0 ? M_PI : 0);
        p.FillOutline(kBoneWhite, 5);
        p.Save(diff / (side == 0 ? "arrow-left.png" : "arrow-right.png"));
    }
}

// Writes a title for each week, an animated sheet of the opponents, and the portrait of the
// player.
void UiArt::WriteWeeks() const {
    const auto weeks = assets_ / "ui" / "weeks";
    const auto portraits = assets_ / "portraits";
    std::filesystem::create_directories(weeks);
    std::filesystem::create_directories(portraits);
    for (const auto &w : data_.weeks) {
        Painter p(560, 100);
        const CharacterInfo *opp = data_.FindCharacter(w.opponent);
        // The title takes the opponent's outfit colour, lightened by 35 % towards white. An
        // unknown opponent gives bone white here, but the second loop below stops with an
        // exception for the same week.
        Rgb colour = opp ? Painter::Mix(opp->outfit, {1, 1, 1}, 0.35) : kBoneWhite;
        p.Text("WEEK " + std::to_string(w.index), 280, 50, 64, colour, 6, true, 1.0, 540);
        p.Save(weeks / ("week" + std::to_string(w.index) + ".png"));
    }
    SpriteSheet sheet(300, 340);
    std::vector<std::unique_ptr<Painter>> keep;
    ControllerFile c;
    for (const auto &w : data_.weeks) {
        const CharacterInfo *opp = data_.FindCharacter(w.opponent);
        if (!opp)
            throw std::runtime_error("week " + w.name + ": no character \"" + w.opponent + "\"");
        CharacterArt art(*opp);
        std::vector<cairo_surface_t *> frames;
        // Two poses make the figure bob: upright with a slight tilt, then squashed and tilted the
        // other way.
        for (int i = 0; i < 2; ++i) {
            keep.push_back(std::make_unique<Painter>(300, 340));
            CharacterArt::Pose pose;
            pose.squash = i ? 0.15 : 0.0;
            pose.tilt = i ? 5 : -2;
            pose.handLx = -0.06;
            pose.handRx = 0.06;
            pose.handLy = -0.27;
            pose.handRy = -0.27;
            // Opponents keep their relative heights up to 1.25, and taller ones are capped so that
            // they fit the frame. A height of 1.0 gives 240 pixels; 1.25 and above give 300.
            art.Draw(*keep.back(), pose, 150, 334, 300 * std::min(1.0, opp->height / 1.25));
            frames.push_back(keep.back()->surface());
        }
        auto names = sheet.AddAnimation(w.name, frames);
        // The clip is named after the week's number and the state after the week's name, so both
        // should be unique within the table.
        c.FrameClip("week" + std::to_string(w.index), "preview.xml", names, 4, true);
        c.State(w.name, "week" + std::to_string(w.index));
    }
    // The first week is shown at the start, so the table must hold at least one week.
    c.Default(data_.weeks.front().name);
    sheet.Write(weeks, "preview");
    c.Write(weeks / "preview.json");

    const CharacterInfo *bf = data_.FindCharacter("bf");
    if (!bf)
        throw std::runtime_error("characters.json has no \"bf\"");
    Painter p(400, 400);
    p.Circle(200, 200, 190);
    p.FillOutline({0.2, 0.45, 0.85}, 8);
    CharacterArt art(*bf);
    CharacterArt::Pose pose;
    pose.mouth = 0.5;
    pose.handLx = -0.1;
    pose.handRx = 0.1;
    // The figure is 560 pixels tall with its feet at y = 560, on a canvas of only 400. The lower
    // 160 pixels fall outside, which leaves a portrait of head and upper body.
    art.Draw(p, pose, 200, 560, 560);
    p.Save(portraits / "bf.png");
}

} // namespace Marrowbeat::Content
