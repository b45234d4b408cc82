// The software renderer's own pixel work against SDL's software renderer (what drew before),
// and the kept resampled copies within their budget.
#include "engine/platform/SoftRaster.h"
#include "engine/platform/ResampleCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Engine::Platform;

namespace {

// A smooth picture with a transparent border and a soft edge: what sprites look like.
RasterImage Picture(int w, int h) {
    // The sizes and the alpha border matter to the tests below: even a 16x16 picture keeps an
    // opaque middle of 4x4 pixels, so clear, partly clear and solid pixels all occur.
    RasterImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                    static_cast<size_t>(x)) *
                                   4];
            // Integer division keeps the ramp below 255: at width 64 the last column gives 63 *
            // 255 / 64 = 251. The sine stays within 28 to 228, so the cast to a byte cannot wrap.
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.2));
            // Distance in pixels to the nearest side. It gives alpha 0 for 0 to 2, then 120, 160
            // and 200 for 3, 4 and 5, and 255 from 6 inwards.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            p[3] = edge < 3 ? 0 : (edge < 6 ? static_cast<uint8_t>(edge * 40) : 255);
        }
    }
    // Runs describe the alpha as it stands, so they are found only after the last pixel is
    // written; a later change to the alpha would leave them stale.
    img.FindRuns();
    return img;
}

// An opaque, single-coloured background that both renderers start from, so a difference between
// two canvases comes from the draw alone.
struct Canvas {
    int w = 96, h = 80;
    // The size is written out again here and must be changed together with w and h, as target()
    // and the SDL surface take their row length from w.
    std::vector<uint8_t> px = std::vector<uint8_t>(96 * 80 * 4, 0);
    Canvas() {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = 40;
            px[i + 1] = 90;
            px[i + 2] = 60;
            px[i + 3] = 255;
        }
    }
    // Borrows the pixels: the target is good only while this canvas lives and px is not resized.
    RasterTarget target() { return {px.data(), w, h, w * 4}; }
};

// The same draw by SDL's software renderer on the same background.
Canvas DrawnBySdl(const RasterImage &img, SDL_Rect src, SDL_FRect dst, double degrees, bool flipX,
                  RasterColor tint) {
    // The surface wraps this canvas's own bytes without copying them, so SDL draws straight into
    // c.px. The canvas must therefore outlive the surface, and freeing the surface leaves the
    // pixels alone.
    Canvas c;
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(c.px.data(), c.w, c.h, 32, c.w * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer *r = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture *t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       img.width, img.height);
    SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // SDL's default is nearest-pixel scaling, which would differ from a smooth resample at each
    // scaled or turned edge.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    // The null centre makes SDL turn the picture about the middle of dst; the test places its own
    // turned copy around the same middle.
    SDL_RenderCopyExF(r, t, &src, &dst, degrees, nullptr,
                      flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    // SDL may queue draws, so they are forced out before the pixels are read. The texture then
    // goes before its renderer, and the renderer before the surface it draws to.
    SDL_RenderFlush(r);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    return c;
}

// Two measures, because each hides what the other shows: a small shift in all pixels moves the
// mean, while a few badly wrong pixels barely do but count in farShare.
struct Difference {
    double mean = 0;
    double farShare = 0; // share of pixels off by more than 32 in some channel
};

// Both canvases must have the same size. The mean is taken over all channel bytes, 96 * 80 * 4 =
// 30720, and farShare over the 7680 pixels, each counted once by its worst channel.
Difference Compare(const Canvas &a, const Canvas &b) {
    Difference d;
    size_t far = 0;
    for (size_t i = 0; i < a.px.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int e = std::abs(a.px[i + c] - b.px[i + c]);
            d.mean += e;
            worst = std::max(worst, e);
        }
        far += worst > 32 ? 1 : 0;
    }
    d.mean /= static_cast<double>(a.px.size());
    d.farShare = static_cast<double>(far) / static_cast<double>(a.px.size() / 4);
    return d;
}

// One draw as SDL would be asked for it. The name serves in failure messages and, with its
// punctuation replaced, as the test's name, so it must stay unique after that.
struct DrawCase {
    const char *name;
    SDL_Rect src;
    SDL_FRect dst;
    double degrees;
    bool flipX;
    RasterColor tint;
};

class SoftRasterDrawTest : public ::testing::TestWithParam<DrawCase> {};

// Upright draws go straight onto the canvas (or as a plain copy); turned ones through a
// resampled copy, as the render device draws them.
TEST_P(SoftRasterDrawTest, LandsTheSamePixelsAsSdlWithinATolerance) {
    const DrawCase &k = GetParam();
    const RasterImage img = Picture(64, 48);
    const Canvas sdl = DrawnBySdl(img, k.src, k.dst, k.degrees, k.flipX, k.tint);
    Canvas ours;
    RasterTarget target = ours.target();
    ResampleRequest q;
    // The request carries the source rectangle and the wanted size, turn and mirroring, but not
    // the place; that is worked out below from the size of the result.
    q.x = k.src.x;
    q.y = k.src.y;
    q.width = k.src.w;
    q.height = k.src.h;
    q.drawWidth = k.dst.w;
    q.drawHeight = k.dst.h;
    q.degrees = k.degrees;
    q.flipX = k.flipX;
    int w = 0, h = 0;
    ResampledSize(q, w, h);
    // The result is centred on the middle of dst, since a turned copy need not have the size of
    // dst. For the plain copy this gives back the corner: 10 + 32 - 32 = 10.
    const int x0 = static_cast<int>(std::lround(k.dst.x + k.dst.w * 0.5f - w * 0.5f));
    const int y0 = static_cast<int>(std::lround(k.dst.y + k.dst.h * 0.5f - h * 0.5f));
    // The branches go from the most general draw to the cheapest. Mirroring is already part of the
    // resampled copy here, so the copy after it is a plain one with only the tint left to apply.
    if (k.degrees != 0.0) {
        RasterImage copy;
        Resample(img, q, copy);
        RasterCopy(target, copy, 0, 0, copy.width, copy.height, x0, y0, k.tint);
    } else if (!k.flipX && w == k.src.w && h == k.src.h) {
        // Same size and not mirrored: the source pixels are copied from their place in the picture
        // with no resampling, so k.src.x and k.src.y are needed here.
        RasterCopy(target, img, k.src.x, k.src.y, w, h, x0, y0, k.tint);
    } else if (w == k.src.w && h == k.src.h) {
        // Mirrored at the same size also needs no resampling. The call can decline, and then
        // nothing comparable would have been drawn, so the test stops there.
        ASSERT_TRUE(
            RasterCopyMirrored(target, img, k.src.x, k.src.y, w, h, x0, y0, true, false, k.tint));
    } else {
        // Upright but scaled, mirrored or not: resampled and blended in one pass, without a copy
        // in between.
        ResampleOnto(target, img, q, x0, y0, k.tint);
    }
    const Difference d = Compare(sdl, ours);
    // A mean of 3 is out of 255 a channel, with the untouched background counted in. The share
    // below allows at most 230 of the 7680 pixels to be far off, about what a shifted outline
    // costs.
    EXPECT_LT(d.mean, 3.0) << k.name;
    // Edges may fall a pixel apart; the inside may not.
    EXPECT_LT(d.farShare, 0.03) << k.name;
}

// Together the cases reach each branch of the test. Some hang over the canvas to try the clipping:
// the faded copy by 10 pixels on the left and 10 at the bottom (60 + 30 against 80), the tinted
// mirrored one by 14 on the right and 8 at the top.
INSTANTIATE_TEST_SUITE_P(
    Draws, SoftRasterDrawTest,
    ::testing::Values(
        DrawCase{"copy", {0, 0, 64, 48}, {10, 12, 64, 48}, 0.0, false, {}},
        DrawCase{"copy, clipped and faded",
                 {8, 4, 40, 30},
                 {-10, 60, 40, 30},
                 0.0,
                 false,
                 {255, 200, 120, 160}},
        DrawCase{"mirrored", {0, 0, 64, 48}, {10, 12, 64, 48}, 0.0, true, {}},
        DrawCase{"mirrored, clipped and tinted",
                 {4, 4, 50, 40},
                 {60, -8, 50, 40},
                 0.0,
                 true,
                 {120, 255, 200, 255}},
        DrawCase{"scaled up", {0, 0, 64, 48}, {-6, 4, 92, 69}, 0.0, false, {}},
        DrawCase{"scaled down, mirrored", {16, 8, 32, 32}, {20, 20, 23, 23}, 0.0, true, {}},
        DrawCase{"turned", {0, 0, 64, 48}, {16, 16, 64, 48}, 30.0, false, {}},
        DrawCase{"turned, scaled, mirrored", {0, 0, 64, 48}, {20, 18, 48, 36}, -75.0, true, {}},
        DrawCase{"turned a quarter",
                 {0, 0, 64, 48},
                 {16, 16, 64, 48},
                 90.0,
                 false,
                 {255, 255, 255, 128}}),
    [](const ::testing::TestParamInfo<DrawCase> &param) {
        // GoogleTest takes only letters, digits and underscores in these names, so "copy, clipped
        // and faded" becomes "copy__clipped_and_faded". The cast keeps isalnum defined for
        // characters with a negative value.
        std::string name;
        for (const char *c = param.param.name; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The render device keeps a copy of what stays the same and copies it 1:1 afterwards; that
// must look like drawing it straight.
TEST(SoftRasterKept, AKeptCopyDrawsTheSamePixelsAsADrawStraight) {
    const RasterImage img = Picture(64, 48);
    for (const bool flipX : {false, true}) {
        ResampleRequest q;
        q.width = 64;
        q.height = 48;
        // An uneven enlargement from 64x48 to 83x62. Placed at 5, 9 it ends at 88, 71, inside the
        // 96x80 canvas, so nothing is clipped and the whole copy is compared.
        q.drawWidth = 83;
        q.drawHeight = 62;
        q.flipX = flipX;
        Canvas straight, kept;
        RasterTarget a = straight.target();
        ResampleOnto(a, img, q, 5, 9, RasterColor{});
        RasterImage copy;
        copy.width = 83;
        copy.height = 62;
        // The copy starts out fully transparent, so that no background colour gets into what is
        // kept.
        copy.rgba.assign(83 * 62 * 4, 0);
        RasterTarget onto{copy.rgba.data(), 83, 62, 83 * 4};
        ResampleOnto(onto, img, q, 0, 0, RasterColor{}, true);
        // The buffer was filled by hand, so its runs must be found before it is used as a picture
        // to copy from.
        copy.FindRuns();
        RasterTarget b = kept.target();
        RasterCopy(b, copy, 0, 0, 83, 62, 5, 9, RasterColor{});
        int worst = 0;
        for (size_t i = 0; i < straight.px.size(); ++i)
            worst = std::max(worst, std::abs(straight.px[i] - kept.px[i]));
        // One step of 255 is allowed: going through a stored 8-bit copy rounds once more than
        // blending directly.
        EXPECT_LE(worst, 1) << (flipX ? "mirrored" : "upright");
    }
}

// SDL's blend of one straight-alpha pixel, tinted, as plain arithmetic.
void BlendReference(uint8_t *d, const uint8_t *s, RasterColor t) {
    const uint32_t tint[4] = {t.r, t.g, t.b, t.a};
    uint32_t px[4];
    for (int c = 0; c < 4; ++c)
        px[c] = s[c] * tint[c] / 255;
    const uint32_t a = px[3];
    if (a == 0)
        return;
    for (int c = 0; c < 4; ++c) {
        const uint32_t v = (c == 3 ? 255 : px[c]) * a + (255 - a) * d[c];
        d[c] = static_cast<uint8_t>((v + 127) / 255);
    }
}

// Spans of every length, so that each way a span ends (four pixels at a time and the last
// one to three) is met, forwards and mirrored, tinted and not.
TEST(SoftRasterSpans, EveryLengthBlendsPixelByPixelLikeSdl) {
    for (int w = 1; w <= 11; ++w) {
        RasterImage img;
        img.width = w;
        img.height = 1;
        for (int x = 0; x < w; ++x) {
            const uint8_t alpha = static_cast<uint8_t>(x % 3 == 0 ? 255 : 30 + 40 * x);
            img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(20 * x), 200,
                                             static_cast<uint8_t>(250 - 9 * x), alpha});
        }
        img.FindRuns();
        for (const bool flipX : {false, true}) {
            for (const RasterColor tint : {RasterColor{}, RasterColor{200, 255, 90, 160}}) {
                Canvas drawn, expected;
                RasterTarget t = drawn.target();
                if (flipX)
                    ASSERT_TRUE(RasterCopyMirrored(t, img, 0, 0, w, 1, 7, 3, true, false, tint));
                else
                    RasterCopy(t, img, 0, 0, w, 1, 7, 3, tint);
                for (int x = 0; x < w; ++x) {
                    const int from = flipX ? w - 1 - x : x;
                    BlendReference(&expected.px[(3 * 96 + 7 + static_cast<size_t>(x)) * 4],
                                   &img.rgba[static_cast<size_t>(from) * 4], tint);
                }
                EXPECT_EQ(drawn.px, expected.px) << "width " << w << (flipX ? " mirrored" : "")
                                                 << (tint.white() ? "" : " tinted");
            }
        }
    }
}

// Kept copies are packed (each row without its transparent ends): drawn whole, in part, off
// the canvas's edges and mirrored, they land the same pixels as before packing.
TEST(SoftRasterPacked, APackedCopyDrawsTheSamePixelsInFewerBytes) {
    const RasterImage img = Picture(40, 30);
    ResampleRequest q;
    q.width = 40;
    q.height = 30;
    q.drawWidth = 52;
    q.drawHeight = 39;
    q.degrees = 25.0;
    RasterImage whole;
    Resample(img, q, whole);
    RasterImage packed = whole;
    packed.Pack();
    ASSERT_TRUE(packed.packed());
    EXPECT_LT(packed.bytes(), whole.bytes() * 9 / 10);
    struct Place {
        int sx, sy, w, h, dx, dy;
        bool flipX, flipY;
    };
    const Place places[] = {
        {0, 0, whole.width, whole.height, 10, 5, false, false},
        {0, 0, whole.width, whole.height, -20, -15, false, false}, // off the top-left
        {0, 0, whole.width, whole.height, 70, 50, false, false},   // off the bottom-right
        {9, 7, 30, 25, 20, 10, false, false},                      // a part
        {0, 0, whole.width, whole.height, 10, 5, true, false},
        {0, 0, whole.width, whole.height, -12, 40, true, true},
        {9, 7, 30, 25, 20, 10, false, true},
    };
    for (const Place &p : places) {
        for (const RasterColor tint : {RasterColor{}, RasterColor{255, 120, 200, 170}}) {
            Canvas a, b;
            RasterTarget ta = a.target(), tb = b.target();
            if (p.flipX || p.flipY) {
                ASSERT_TRUE(RasterCopyMirrored(ta, whole, p.sx, p.sy, p.w, p.h, p.dx, p.dy, p.flipX,
                                               p.flipY, tint));
                ASSERT_TRUE(RasterCopyMirrored(tb, packed, p.sx, p.sy, p.w, p.h, p.dx, p.dy,
                                               p.flipX, p.flipY, tint));
            } else {
                RasterCopy(ta, whole, p.sx, p.sy, p.w, p.h, p.dx, p.dy, tint);
                RasterCopy(tb, packed, p.sx, p.sy, p.w, p.h, p.dx, p.dy, tint);
            }
            EXPECT_EQ(a.px, b.px) << "at " << p.dx << "," << p.dy << " from " << p.sx << "," << p.sy
                                  << (p.flipX ? " mirrored" : "")
                                  << (p.flipY ? " upside down" : "");
        }
    }
    // An image resampled into again is whole, whatever it was before.
    Resample(img, q, packed);
    EXPECT_FALSE(packed.packed());
    EXPECT_EQ(packed.rgba, whole.rgba);
}

// Row y owns the runs from rowRuns[y] up to, but not including, rowRuns[y + 1], so 20 rows need 21
// entries. Row 10 here, for example, has 3 clear, 3 soft, 28 solid, 3 soft and 3 clear pixels,
// which add up to 40.
TEST(SoftRasterRuns, RunsCoverEveryRowAndSkipOnlyTransparentPixels) {
    const RasterImage img = Picture(40, 20);
    ASSERT_EQ(img.rowRuns.size(), 21u);
    for (int y = 0; y < img.height; ++y) {
        uint32_t x = 0;
        for (uint32_t r = img.rowRuns[static_cast<size_t>(y)];
             r < img.rowRuns[static_cast<size_t>(y) + 1]; ++r) {
            const RasterRun &run = img.runs[r];
            // Each run must start where the one before it ended, so there are no gaps or overlaps.
            EXPECT_EQ(run.x, x);
            for (uint32_t i = run.x; i < run.x + run.length; ++i) {
                const uint8_t a = img.rgba[(static_cast<size_t>(y) * 40 + i) * 4 + 3];
                // Only the two extreme kinds promise something about the alpha. Clear or solid
                // pixels inside a run of another kind are slower to draw but not wrong, so they
                // pass.
                if (run.kind == RasterRun::Transparent) {
                    EXPECT_EQ(a, 0);
                }
                if (run.kind == RasterRun::Opaque) {
                    EXPECT_EQ(a, 255);
                }
            }
            x += run.length;
        }
        EXPECT_EQ(x, 40u);
    }
}

// --- kept copies ----------------------------------------------------------------------

ResampleRequest Scaled(int size, double degrees = 0.0) {
    // A 16x16 source drawn as a square of the given size. The cache tests use it as the key of a
    // copy, together with the picture's number.
    ResampleRequest q;
    q.width = 16;
    q.height = 16;
    q.drawWidth = static_cast<float>(size);
    q.drawHeight = static_cast<float>(size);
    q.degrees = degrees;
    return q;
}

TEST(ResampleCacheTest, StaysWithinItsBudgetDroppingTheLeastRecentlyDrawn) {
    const RasterImage img = Picture(16, 16);
    // Room for three copies and a half (the copies of these angles are near the same size).
    size_t one = 0;
    {
        // A copy's cost is measured rather than assumed, with an angle from the range used below.
        // Turned, it needs more than the upright 20 * 20 * 4 = 1600 bytes.
        ResampleCache probe(1 << 20);
        probe.Get(1, img, Scaled(20, 15.0));
        one = probe.bytes();
    }
    ASSERT_GT(one, 1600u);
    ResampleCache cache(one * 7 / 2);
    for (int i = 0; i < 12; ++i) {
        // The angles run from 10 to 21 degrees. Each is a copy of its own although the picture is
        // the same, hence twelve misses.
        cache.Get(1, img, Scaled(20, 10.0 + i));
        EXPECT_LE(cache.bytes(), cache.budget());
    }
    EXPECT_GE(cache.entries(), 2u);
    EXPECT_LE(cache.entries(), 4u);
    EXPECT_EQ(cache.misses(), 12u);
    // The newest are kept, the oldest gone.
    EXPECT_NE(cache.Find(1, Scaled(20, 21.0)), nullptr);
    // Find only looks: it makes nothing, and this failed search is not counted, as the misses are
    // still 12 below.
    EXPECT_EQ(cache.Find(1, Scaled(20, 10.0)), nullptr);
    // Drawn again, a kept copy is not made again.
    cache.Get(1, img, Scaled(20, 21.0));
    EXPECT_EQ(cache.misses(), 12u);
    // Nearly the same angle is the same copy.
    cache.Get(1, img, Scaled(20, 21.05));
    EXPECT_EQ(cache.misses(), 12u);

    // A smaller budget takes effect at once, without waiting for the next Get; room for one and a
    // half copies leaves one.
    cache.SetBudget(one * 3 / 2);
    EXPECT_LE(cache.bytes(), one * 3 / 2);
    EXPECT_EQ(cache.entries(), 1u);
    cache.Forget(1);
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ResampleCacheTest, ACopyLargerThanTheBudgetIsMadeButNotKept) {
    const RasterImage img = Picture(16, 16);
    // Even upright, a 40x40 copy takes 6400 bytes, far over this budget. Get must still hand back
    // a picture that can be drawn.
    ResampleCache cache(1000);
    const RasterImage &copy = cache.Get(7, img, Scaled(40, 45.0));
    EXPECT_GT(copy.width, 40);
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

// Steady is asked once a frame for each draw and counts frames in a row with the same request. It
// must first say yes on frame kSteadyFrames itself; the five extra rounds only let the loop end if
// it never does.
TEST(ResampleCacheTest, OnlyDrawsThatStayTheSameForAWhileAreWorthKeeping) {
    ResampleCache cache(1 << 20);
    int steadyAt = -1;
    for (int frame = 1; frame <= ResampleCache::kSteadyFrames + 5 && steadyAt < 0; ++frame) {
        cache.BeginFrame();
        // An animation: two frames in turn are never steady.
        EXPECT_FALSE(cache.Steady(2, Scaled(20 + frame % 2)));
        if (cache.Steady(1, Scaled(20)))
            steadyAt = frame;
    }
    EXPECT_EQ(steadyAt, ResampleCache::kSteadyFrames);
    // A frame without the draw starts the count again.
    cache.BeginFrame();
    cache.BeginFrame();
    EXPECT_FALSE(cache.Steady(1, Scaled(20)));

    RasterImage made = Picture(20, 20);
    // Keep stores a copy made elsewhere under the request it answers, and takes over its pixels,
    // so made is not used again.
    cache.Keep(1, Scaled(20), std::move(made));
    ASSERT_NE(cache.Find(1, Scaled(20)), nullptr);
    EXPECT_EQ(cache.Find(1, Scaled(20))->width, 20);
}

TEST(ResampleCacheTest, AnAnimationAtAScaleThatHoldsIsWorthKeepingFromItsFirstFrames) {
    ResampleCache cache(1 << 20);
    // Frames of a sheet of different sizes, drawn at 1.3x: another region every frame.
    auto frame = [](int k, float scale, double degrees = 0.0) {
        ResampleRequest q;
        q.x = 40 * k;
        q.width = 30 + k;
        q.height = 20 + 2 * k;
        q.drawWidth = static_cast<float>(q.width) * scale;
        q.drawHeight = static_cast<float>(q.height) * scale;
        q.degrees = degrees;
        return q;
    };
    for (int f = 1; f <= ResampleCache::kSteadyScaleFrames + 3; ++f) {
        cache.BeginFrame();
        EXPECT_EQ(cache.SteadyScale(1, frame(f % 4, 1.3f)), f >= ResampleCache::kSteadyScaleFrames)
            << "frame " << f;
        // A zoom (another scale every frame) and the same frames on another texture at
        // another angle each have their own count.
        EXPECT_FALSE(cache.SteadyScale(1, frame(f % 4, 1.5f + 0.1f * static_cast<float>(f))));
        if (f > ResampleCache::kSteadyScaleFrames)
            EXPECT_TRUE(cache.SteadyScale(2, frame(f % 4, 1.3f, 15.0)));
        else
            cache.SteadyScale(2, frame(f % 4, 1.3f, 15.0));
    }
    // A frame without the texture at that scale starts its count again; so does a texture
    // forgotten.
    cache.BeginFrame();
    cache.BeginFrame();
    EXPECT_FALSE(cache.SteadyScale(1, frame(0, 1.3f)));
    for (int f = 0; f < ResampleCache::kSteadyScaleFrames; ++f) {
        cache.BeginFrame();
        cache.SteadyScale(1, frame(f, 1.3f));
    }
    cache.Forget(1);
    EXPECT_FALSE(cache.SteadyScale(1, frame(1, 1.3f)));
}

TEST(ResampleCacheTest, RoomIsMadeOnlyFromCopiesNotDrawnLately) {
    size_t one = 0;
    {
        ResampleCache probe(1 << 20);
        probe.Keep(1, Scaled(20), Picture(20, 20));
        one = probe.bytes();
    }
    ResampleCache cache(one * 2);
    cache.Keep(1, Scaled(20), Picture(20, 20));
    cache.Keep(1, Scaled(21), Picture(20, 20));
    // Both drawn lately: no room, and a copy offered sparingly is handed back, not kept.
    EXPECT_FALSE(cache.MakeRoom(one));
    cache.Keep(1, Scaled(22), Picture(20, 20), true);
    EXPECT_EQ(cache.Find(1, Scaled(22)), nullptr);
    EXPECT_EQ(cache.entries(), 2u);
    // One of them drawn on, the other left: once it has not been drawn for a while it makes
    // room.
    for (uint64_t f = 0; f <= ResampleCache::kRecentFrames; ++f) {
        cache.BeginFrame();
        cache.Find(1, Scaled(21));
    }
    EXPECT_TRUE(cache.MakeRoom(one));
    EXPECT_EQ(cache.Find(1, Scaled(20)), nullptr);
    EXPECT_NE(cache.Find(1, Scaled(21)), nullptr);
    // A kept copy taken out leaves with its bytes.
    RasterImage taken;
    ASSERT_TRUE(cache.Take(1, Scaled(21), taken));
    EXPECT_EQ(taken.width, 20);
    EXPECT_EQ(cache.entries(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_FALSE(cache.Take(1, Scaled(21), taken));
}

TEST(ResampleCacheTest, NewCopiesAreSpreadOverFrames) {
    // The budget is 64 MB, so that what is refused below comes from the allowance for one frame
    // and not from a full cache.
    ResampleCache cache(size_t{64} << 20);
    for (int frame = 0; frame < ResampleCache::kSteadyFrames; ++frame) {
        cache.BeginFrame();
        cache.Steady(1, Scaled(20));
        cache.Steady(1, Scaled(24));
    }
    ASSERT_TRUE(cache.Steady(1, Scaled(24)));
    // A copy as large as a frame's allowance: nothing more this frame.
    RasterImage big;
    big.width = 1024;
    // A row of 1024 pixels is 4096 bytes, so this height makes the size fit the allowance exactly.
    big.height = static_cast<int>(ResampleCache::kNewBytesAFrame / 4096);
    big.rgba.assign(ResampleCache::kNewBytesAFrame, 0);
    big.FindRuns();
    cache.Keep(1, Scaled(20), std::move(big));
    // The draw is as steady as it was a moment ago, but the allowance is spent. The next frame
    // brings a new one, and the count of steady frames is not lost by waiting.
    EXPECT_FALSE(cache.Steady(1, Scaled(24)));
    cache.BeginFrame();
    EXPECT_TRUE(cache.Steady(1, Scaled(24)));
}

} // namespace
