#include "engine/platform/SoftRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/PixelSimd.h"

namespace Engine::Platform {

namespace {

// Runs shorter than this inside a row are blended with their neighbours rather than kept
// apart: a run costs more to start than a few blended pixels.
constexpr uint32_t kShortRun = 8;

// Only the two extremes allow a shortcut: alpha 0 draws nothing and 255 replaces the target, while
// 1 to 254 needs the target's old value.
RasterRun::Kind KindOf(uint8_t alpha) {
    return alpha == 0 ? RasterRun::Transparent
                      : (alpha == 255 ? RasterRun::Opaque : RasterRun::Mixed);
}

// Truncates, unlike Round255. A tint channel of 255 leaves a value as it was, since v * 255 / 255
// is exact. The vector overload truncates too, so a pixel is tinted alike whether it falls in a
// group of four or in the tail of a span.
inline uint32_t Div255(uint32_t v) {
    return v / 255u;
}

// v / 255 rounded, for v up to 255 * 255 (the vector code computes the same).
inline uint32_t Round255(uint32_t v) {
    // Multiplying by 257 and shifting by 16 stands in for the division. The 128 makes halves round
    // up: v = 127 gives 255 * 257 >> 16 = 0, v = 128 gives 256 * 257 >> 16 = 1, and the largest v,
    // 65025, gives 255.
    return ((v + 128) * 257) >> 16;
}

// SDL's blend mode on straight alpha: the colour premultiplied by its alpha over what is
// there, the alpha accumulated.
inline void Blend(uint8_t *d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // The two early returns match what the formula below would give: alpha 0 would leave the
    // target as it is, and alpha 255 would replace it.
    if (a == 0)
        return;
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(b);
        d[3] = 255;
        return;
    }
    // The weights a and keep add up to 255, so each sum is at most 255 * 255 and stays in
    // Round255's range. An opaque target stays opaque: with a = 128 the alpha sum is 128 * 255 +
    // 127 * 255 = 65025, which gives 255.
    const uint32_t keep = 255 - a;
    d[0] = static_cast<uint8_t>(Round255(r * a + keep * d[0]));
    d[1] = static_cast<uint8_t>(Round255(g * a + keep * d[1]));
    d[2] = static_cast<uint8_t>(Round255(b * a + keep * d[2]));
    d[3] = static_cast<uint8_t>(Round255(a * 255 + keep * d[3]));
}

inline void BlendTinted(uint8_t *d, const uint8_t *s, RasterColor t) {
    Blend(d, Div255(s[0] * t.r), Div255(s[1] * t.g), Div255(s[2] * t.b), Div255(s[3] * t.a));
}

#if defined(MB_PIXEL_SIMD)
namespace Simd = PixelSimd;

// Four pixels at a time in 16-bit lanes; the same arithmetic as Blend().
inline Simd::V Div255(Simd::V v) {
    // Exactly v / 255 for v up to 255 * 255.
    return Simd::ShiftRight16<8>(
        Simd::Add16(Simd::Add16(v, Simd::Splat16(1)), Simd::ShiftRight16<8>(v)));
}

inline Simd::V BlendHalf(Simd::V src, Simd::V dst, Simd::V tint, bool tinted) {
    if (tinted)
        src = Div255(Simd::Mul16(src, tint));
    const Simd::V alpha = Simd::BroadcastAlpha16(src);
    // The alpha lane takes the source alpha times 255: out alpha = a + d * (255 - a) / 255.
    const Simd::V alphaLanes = Simd::Lanes16(0, 0, 0, 255);
    const Simd::V keep = Simd::Sub16(Simd::Splat16(255), alpha);
    // Colour s * a + d * (255 - a), alpha a * 255 + d * (255 - a): at most 255 * 255, then
    // divided by 255 rounded, as Round255 does.
    const Simd::V sum =
        Simd::Add16(Simd::Mul16(src, Simd::Or(alpha, alphaLanes)), Simd::Mul16(dst, keep));
    return Simd::MulHigh16(Simd::Add16(sum, Simd::Splat16(128)), Simd::Splat16(257));
}

// Four source pixels s8 over four destination pixels d8: the four blended.
inline Simd::V Over(Simd::V s8, Simd::V d8, Simd::V tint, bool tinted) {
    const Simd::V lo = BlendHalf(Simd::WidenLow(s8), Simd::WidenLow(d8), tint, tinted);
    const Simd::V hi = BlendHalf(Simd::WidenHigh(s8), Simd::WidenHigh(d8), tint, tinted);
    return Simd::Narrow(lo, hi);
}

// Four source pixels s8 over the four at d.
inline void Blend4(uint8_t *d, Simd::V s8, Simd::V tint, bool tinted) {
    if (!tinted) {
        // Four opaque pixels are stored, four transparent ones skipped.
        if (Simd::AllAlpha(s8, 255)) {
            Simd::Store(d, s8);
            return;
        }
        if (Simd::AllAlpha(s8, 0))
            return;
    }
    Simd::Store(d, Over(s8, Simd::Load(d), tint, tinted));
}

inline void Blend4(uint8_t *d, const uint8_t *s, Simd::V tint, bool tinted) {
    Blend4(d, Simd::Load(s), tint, tinted);
}

inline Simd::V TintLanes(RasterColor tint) {
    return Simd::Lanes16(tint.r, tint.g, tint.b, tint.a);
}

// Moves n (1 to 3) pixels by copies of a known size, so that they stay moves between
// registers.
inline void MoveTail(uint8_t *to, const uint8_t *from, uint32_t n) {
    switch (n) {
    case 3:
        std::memcpy(to + 8, from + 8, 4);
        [[fallthrough]];
    case 2:
        std::memcpy(to, from, 8);
        break;
    default:
        std::memcpy(to, from, 4);
        break;
    }
}

// A span's last pixels go through the same four-pixel blend as the rest: a span of four or
// more ends with its last four, overlapping the four before and blended over what the
// destination held before the span was drawn (so the pixels drawn twice come out the same);
// a shorter one (n < 4; the source's first n pixels, the rest transparent) by way of a
// padded copy. The scalar blend costs more per pixel than the whole four.
inline void BlendTail(uint8_t *d, Simd::V src, uint32_t n, Simd::V tint, bool tinted) {
    alignas(16) uint8_t dst[16] = {};
    MoveTail(dst, d, n);
    Blend4(dst, src, tint, tinted);
    MoveTail(d, dst, n);
}

inline void BlendTail(uint8_t *d, const uint8_t *s, uint32_t n, Simd::V tint, bool tinted) {
    alignas(16) uint8_t src[16] = {};
    MoveTail(src, s, n);
    BlendTail(d, Simd::Load(src), n, tint, tinted);
}
#endif

// A draw's tint, with what each of its spans asks of it worked out once.
struct SpanTint {
    RasterColor color;
    bool white = true;
#if defined(MB_PIXEL_SIMD)
    Simd::V lanes;
#endif
    explicit SpanTint(RasterColor c) : color(c), white(c.white()) {
#if defined(MB_PIXEL_SIMD)
        lanes = TintLanes(c);
#endif
    }
};

void CopySpan(uint8_t *d, const uint8_t *s, uint32_t n, RasterRun::Kind kind,
              const SpanTint &spanTint) {
    if (kind == RasterRun::Transparent)
        return;
    const bool white = spanTint.white;
    const RasterColor tint = spanTint.color;
    if (white && kind == RasterRun::Opaque) {
        std::memcpy(d, s, static_cast<size_t>(n) * 4);
        return;
    }
    uint32_t i = 0;
#if defined(MB_PIXEL_SIMD)
    const Simd::V t = spanTint.lanes;
    if (n < 4) {
        BlendTail(d, s, n, t, !white);
        return;
    }
    uint8_t *lastD = d + (n - 4) * 4;
    const Simd::V before = Simd::Load(lastD);
    // One loop for each: the tint's test stays out of it.
    if (white) {
        for (; i + 4 <= n; i += 4, d += 16, s += 16)
            Blend4(d, s, t, false);
    } else {
        for (; i + 4 <= n; i += 4, d += 16, s += 16)
            Blend4(d, s, t, true);
    }
    if (i < n)
        Simd::Store(lastD, Over(Simd::Load(s + (n - i) * 4 - 16), before, t, !white));
    return;
#endif
    for (; i < n; ++i, d += 4, s += 4) {
        if (white)
            Blend(d, s[0], s[1], s[2], s[3]);
        else
            BlendTinted(d, s, tint);
    }
}

// Bilinear weights of one axis: for each output position the two source indices and the
// weight of the second in 1/256.
struct Tap {
    // As TapAt fills it, w lies in 0..255, and a nonzero w means that i1 is i0 + 1. HorizontalSpan
    // relies on this by reading the pixel after i0 as the second one.
    int i0 = 0;
    int i1 = 0;
    int w = 0;
};

Tap TapAt(double position, int first, int count) {
    // Texel centres sit at half pixels.
    double p = position - 0.5;
    const double lo = first, hi = first + count - 1;
    p = std::clamp(p, lo, hi);
    Tap t;
    // p is at least first (not negative): truncation is the floor, and adding a half before
    // it rounds as lround does, without the library calls (this runs for every column and
    // row of every draw resampled).
    t.i0 = static_cast<int>(p);
    t.i1 = std::min(t.i0 + 1, first + count - 1);
    t.w = static_cast<int>((p - t.i0) * 256.0 + 0.5);
    if (t.w >= 256) {
        t.i0 = t.i1;
        t.w = 0;
    }
    return t;
}

// Blends all four channels of up to four texels, each channel on its own. The weights multiply out
// to 65536 in total, so adding 32768 rounds to nearest and equal texels come back unchanged.
inline void Sample(const RasterImage &img, const Tap &tx, const Tap &ty, uint8_t *out) {
    const size_t stride = static_cast<size_t>(img.width) * 4;
    const uint8_t *r0 = img.rgba.data() + static_cast<size_t>(ty.i0) * stride;
    const uint8_t *r1 = img.rgba.data() + static_cast<size_t>(ty.i1) * stride;
    const uint8_t *p00 = r0 + static_cast<size_t>(tx.i0) * 4;
    const uint8_t *p01 = r0 + static_cast<size_t>(tx.i1) * 4;
    const uint8_t *p10 = r1 + static_cast<size_t>(tx.i0) * 4;
    const uint8_t *p11 = r1 + static_cast<size_t>(tx.i1) * 4;
    const int wx = tx.w, wy = ty.w;
    for (int c = 0; c < 4; ++c) {
        const int top = p00[c] * (256 - wx) + p01[c] * wx;
        const int bottom = p10[c] * (256 - wx) + p11[c] * wx;
        out[c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
    }
}

// The first run of row y that ends after column x (frames of a wide sheet skip the runs of
// the frames to their left at once).
const RasterRun *FirstRunAfter(const RasterImage &img, size_t y, uint32_t x) {
    // The binary search needs the row's runs in order of x, as FindRuns stores them. A run ending
    // exactly at x is passed over: with runs ending at 10 and 30, x = 10 gives the second. Past
    // the last run the result is the row's end, which callers must compare with before reading.
    const RasterRun *begin = img.runs.data() + img.rowRuns[y];
    const RasterRun *end = img.runs.data() + img.rowRuns[y + 1];
    return std::upper_bound(begin, end, x,
                            [](uint32_t at, const RasterRun &r) { return at < r.x + r.length; });
}

} // namespace

void RasterImage::FindRuns() {
    rowRuns.assign(static_cast<size_t>(height) + 1, 0);
    runs.clear();
    std::vector<RasterRun> row;
    for (int y = 0; y < height; ++y) {
        rowRuns[static_cast<size_t>(y)] = static_cast<uint32_t>(runs.size());
        row.clear();
        const uint8_t *p = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width;) {
#if defined(MB_PIXEL_SIMD)
            // Four pixels at once while they go on with the run's kind.
            if (!row.empty() && row.back().kind != RasterRun::Mixed && x + 4 <= width) {
                const uint8_t want = row.back().kind == RasterRun::Opaque ? 255 : 0;
                if (Simd::AllAlpha(Simd::Load(p + static_cast<size_t>(x) * 4), want)) {
                    row.back().length += 4;
                    x += 4;
                    continue;
                }
            }
#endif
            const RasterRun::Kind k = KindOf(p[static_cast<size_t>(x) * 4 + 3]);
            if (!row.empty() && row.back().kind == k)
                ++row.back().length;
            else
                row.push_back({static_cast<uint32_t>(x), 1, k});
            ++x;
        }
        // Short plain runs between others are blended with them.
        for (size_t i = 0; i < row.size(); ++i) {
            RasterRun &r = row[i];
            if (r.kind != RasterRun::Mixed && r.length < kShortRun && row.size() > 1)
                r.kind = RasterRun::Mixed;
            if (!runs.empty() && runs.size() > rowRuns[static_cast<size_t>(y)] &&
                runs.back().kind == r.kind)
                runs.back().length += r.length;
            else
                runs.push_back(r);
        }
    }
    rowRuns[static_cast<size_t>(height)] = static_cast<uint32_t>(runs.size());
}

void RasterImage::Pack() {
    if (packed() || height <= 0 || rowRuns.size() != height + 1u)
        return;
    // Each row's stretch from its first run that is not transparent to its last.
    std::vector<uint32_t> from(static_cast<size_t>(height), 0), to(static_cast<size_t>(height), 0);
    size_t total = 0;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        for (uint32_t r = rowRuns[y]; r < rowRuns[y + 1]; ++r) {
            if (runs[r].kind == RasterRun::Transparent)
                continue;
            if (to[y] == 0)
                from[y] = runs[r].x;
            to[y] = runs[r].x + runs[r].length;
        }
        total += static_cast<size_t>(to[y] - from[y]) * 4;
    }
    std::vector<uint8_t> kept;
    kept.reserve(total);
    rowStart.assign(static_cast<size_t>(height), 0);
    rowFirst = from;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        rowStart[y] = static_cast<uint32_t>(kept.size());
        const uint8_t *row = rgba.data() + y * static_cast<size_t>(width) * 4;
        kept.insert(kept.end(), row + static_cast<size_t>(from[y]) * 4,
                    row + static_cast<size_t>(to[y]) * 4);
    }
    rgba = std::move(kept);
}

size_t RasterImage::bytes() const {
    return rgba.size() + (rowRuns.size() + rowStart.size() + rowFirst.size()) * sizeof(uint32_t) +
           runs.size() * sizeof(RasterRun);
}

// Stores the colour with its alpha, without blending. Only row 0 is written pixel by pixel; the
// others are copied from it, just width pixels each, so any padding within the pitch is left
// alone.
void RasterFill(RasterTarget &target, RasterColor color) {
    if (target.pixels == nullptr)
        return;
    const uint8_t px[4] = {color.r, color.g, color.b, color.a};
    for (int y = 0; y < target.height; ++y) {
        uint8_t *row = target.pixels + static_cast<size_t>(y) * static_cast<size_t>(target.pitch);
        if (y == 0) {
            for (int x = 0; x < target.width; ++x)
                std::memcpy(row + static_cast<size_t>(x) * 4, px, 4);
        } else {
            std::memcpy(row, target.pixels, static_cast<size_t>(target.width) * 4);
        }
    }
}

void RasterCopy(RasterTarget &target, const RasterImage &image, int sx, int sy, int w, int h,
                int dx, int dy, RasterColor tint) {
    if (target.pixels == nullptr || tint.a == 0 || image.rowRuns.size() != image.height + 1u)
        return;
    // Clip to the image, then to the target, moving both ends together.
    auto clip = [](int &s, int &d, int &n, int sLimit, int dLimit) {
        if (s < 0) {
            d -= s;
            n += s;
            s = 0;
        }
        if (d < 0) {
            s -= d;
            n += d;
            d = 0;
        }
        n = std::min({n, sLimit - s, dLimit - d});
    };
    clip(sx, dx, w, image.width, target.width);
    clip(sy, dy, h, image.height, target.height);
    if (w <= 0 || h <= 0)
        return;
    const uint32_t x0 = static_cast<uint32_t>(sx), x1 = static_cast<uint32_t>(sx + w);
    const SpanTint spanTint(tint);
    for (int j = 0; j < h; ++j) {
        const size_t srcRow = static_cast<size_t>(sy + j);
        uint8_t *dst =
            target.pixels + static_cast<size_t>(dy + j) * static_cast<size_t>(target.pitch);
        const RasterRun *run =
            x0 == 0 ? image.runs.data() + image.rowRuns[srcRow] : FirstRunAfter(image, srcRow, x0);
        const RasterRun *end = image.runs.data() + image.rowRuns[srcRow + 1];
        for (; run != end && run->x < x1; ++run) {
            const uint32_t a = std::max(run->x, x0);
            const uint32_t b = std::min(run->x + run->length, x1);
            if (a >= b || run->kind == RasterRun::Transparent)
                continue;
            CopySpan(dst + (static_cast<size_t>(dx) + a - x0) * 4, image.Pixel(srcRow, a), b - a,
                     run->kind, spanTint);
        }
    }
}

namespace {

// CopySpan with the source read right to left from its last pixel (a mirrored copy).
void CopySpanReversed(uint8_t *d, const uint8_t *last, uint32_t n, RasterRun::Kind kind,
                      const SpanTint &spanTint) {
    if (kind == RasterRun::Transparent)
        return;
    const bool white = spanTint.white;
    const RasterColor tint = spanTint.color;
    const bool store = white && kind == RasterRun::Opaque;
    uint32_t i = 0;
#if defined(MB_PIXEL_SIMD)
    const Simd::V t = spanTint.lanes;
    if (n < 4 && !store) {
        // The n pixels, lowest address last - (n - 1) * 4, put at the top of four so that
        // turned round they come first.
        alignas(16) uint8_t src[16] = {};
        MoveTail(src + (4 - n) * 4, last - (n - 1) * 4, n);
        BlendTail(d, Simd::ReversePixels(Simd::Load(src)), n, t, !white);
        return;
    }
    if (n >= 4) {
        uint8_t *lastD = d + (n - 4) * 4;
        const Simd::V before = Simd::Load(lastD);
        for (; i + 4 <= n; i += 4, d += 16) {
            const Simd::V px = Simd::ReversePixels(Simd::Load(last - (i + 3) * 4));
            if (store)
                Simd::Store(d, px);
            else
                Blend4(d, px, t, !white);
        }
        if (i < n) {
            const Simd::V px = Simd::ReversePixels(Simd::Load(last - (n - 1) * 4));
            Simd::Store(lastD, store ? px : Over(px, before, t, !white));
        }
        return;
    }
#endif
    for (; i < n; ++i, d += 4) {
        const uint8_t *p = last - i * 4;
        if (store)
            std::memcpy(d, p, 4);
        else if (white)
            Blend(d, p[0], p[1], p[2], p[3]);
        else
            BlendTinted(d, p, tint);
    }
}

} // namespace

bool RasterCopyMirrored(RasterTarget &target, const RasterImage &image, int sx, int sy, int w,
                        int h, int dx, int dy, bool flipX, bool flipY, RasterColor tint) {
    if (sx < 0 || sy < 0 || w <= 0 || h <= 0 || sx + w > image.width || sy + h > image.height ||
        image.rowRuns.size() != image.height + 1u)
        return false;
    if (target.pixels == nullptr || tint.a == 0)
        return true;
    const int xa = std::max(dx, 0), xb = std::min(dx + w, target.width);
    const int ya = std::max(dy, 0), yb = std::min(dy + h, target.height);
    if (xa >= xb || ya >= yb)
        return true;
    // The source columns that land on the target.
    const SpanTint spanTint(tint);
    const uint32_t ca = static_cast<uint32_t>(flipX ? sx + w - (xb - dx) : sx + (xa - dx));
    const uint32_t cb = static_cast<uint32_t>(flipX ? sx + w - (xa - dx) : sx + (xb - dx));
    for (int y = ya; y < yb; ++y) {
        const int j = y - dy;
        const size_t srcRow = static_cast<size_t>(flipY ? sy + h - 1 - j : sy + j);
        uint8_t *dst = target.pixels + static_cast<size_t>(y) * static_cast<size_t>(target.pitch);
        const RasterRun *run = FirstRunAfter(image, srcRow, ca);
        const RasterRun *end = image.runs.data() + image.rowRuns[srcRow + 1];
        for (; run != end && run->x < cb; ++run) {
            const uint32_t a = std::max(run->x, ca);
            const uint32_t b = std::min(run->x + run->length, cb);
            if (a >= b || run->kind == RasterRun::Transparent)
                continue;
            if (!flipX) {
                CopySpan(dst + static_cast<size_t>(dx + static_cast<int>(a) - sx) * 4,
                         image.Pixel(srcRow, a), b - a, run->kind, spanTint);
            } else {
                const int xs = dx + sx + w - static_cast<int>(b);
                CopySpanReversed(dst + static_cast<size_t>(xs) * 4, image.Pixel(srcRow, b - 1),
                                 b - a, run->kind, spanTint);
            }
        }
    }
    return true;
}

void ResampledSize(const ResampleRequest &q, int &width, int &height) {
    const double w = std::max(0.0f, q.drawWidth), h = std::max(0.0f, q.drawHeight);
    // An upright size is rounded to the nearest pixel, and negative sizes count as 0.
    if (q.degrees == 0.0) {
        width = static_cast<int>(std::lround(w));
        height = static_cast<int>(std::lround(h));
        return;
    }
    const double rad = q.degrees * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    // A turned size is the bounding box of the turned rectangle, rounded up. Taking off 1e-6
    // absorbs floating-point noise: 100 by 50 turned by 90 degrees should give 50 by 100, but a
    // cosine slightly off zero could push the 50 up to 51.
    width = static_cast<int>(std::ceil(w * c + h * s - 1e-6));
    height = static_cast<int>(std::ceil(w * s + h * c - 1e-6));
}

void Resample(const RasterImage &source, const ResampleRequest &q, RasterImage &out) {
    int ow = 0, oh = 0;
    ResampledSize(q, ow, oh);
    out.width = std::max(ow, 0);
    out.height = std::max(oh, 0);
    out.rowStart.clear();
    out.rowFirst.clear();
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    // The source region, kept inside the image.
    const int rx = std::clamp(q.x, 0, std::max(source.width - 1, 0));
    const int ry = std::clamp(q.y, 0, std::max(source.height - 1, 0));
    const int rw = std::min(q.width, source.width - rx);
    const int rh = std::min(q.height, source.height - ry);
    if (out.width == 0 || out.height == 0 || rw <= 0 || rh <= 0 || q.drawWidth <= 0.0f ||
        q.drawHeight <= 0.0f) {
        out.FindRuns();
        return;
    }
    if (q.degrees == 0.0) {
        // Upright: the taps of each column and row once.
        std::vector<Tap> cols(static_cast<size_t>(out.width)),
            rows(static_cast<size_t>(out.height));
        const double sx = static_cast<double>(rw) / out.width;
        const double sy = static_cast<double>(rh) / out.height;
        for (int i = 0; i < out.width; ++i) {
            const int k = q.flipX ? out.width - 1 - i : i;
            cols[static_cast<size_t>(i)] = TapAt(rx + (k + 0.5) * sx, rx, rw);
        }
        for (int j = 0; j < out.height; ++j) {
            const int k = q.flipY ? out.height - 1 - j : j;
            rows[static_cast<size_t>(j)] = TapAt(ry + (k + 0.5) * sy, ry, rh);
        }
        uint8_t *p = out.rgba.data();
        for (int j = 0; j < out.height; ++j)
            for (int i = 0; i < out.width; ++i, p += 4)
                Sample(source, cols[static_cast<size_t>(i)], rows[static_cast<size_t>(j)], p);
        out.FindRuns();
        return;
    }
    // Turned: each pixel centre taken back into the upright rectangle.
    const double rad = q.degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const double w = q.drawWidth, h = q.drawHeight;
    const double cx = out.width * 0.5, cy = out.height * 0.5;
    const double ux = rw / w, vy = rh / h;
    uint8_t *p = out.rgba.data();
    for (int j = 0; j < out.height; ++j) {
        const double py = j + 0.5 - cy;
        for (int i = 0; i < out.width; ++i, p += 4) {
            const double px = i + 0.5 - cx;
            double lx = px * c + py * s + w * 0.5;
            double ly = -px * s + py * c + h * 0.5;
            if (lx < 0.0 || ly < 0.0 || lx >= w || ly >= h)
                continue;
            if (q.flipX)
                lx = w - lx;
            if (q.flipY)
                ly = h - ly;
            Sample(source, TapAt(rx + lx * ux, rx, rw), TapAt(ry + ly * vy, ry, rh), p);
        }
    }
    out.FindRuns();
}

namespace {

// One row's stretch of source columns, by what the two source rows of a sample hold there.
struct Stretch {
    int from = 0, to = 0;
    RasterRun::Kind kind = RasterRun::Mixed;
};

// The stretches of source columns [lo, hi) over rows a and b: transparent where both are,
// opaque where both are, mixed elsewhere.
void Stretches(const RasterImage &img, int a, int b, int lo, int hi, std::vector<Stretch> &out) {
    // Walks the runs of both rows together and cuts wherever either one changes. With row a opaque
    // to 10 and row b opaque to 14, both transparent after that up to 20, the result is opaque 0
    // to 10, mixed 10 to 14, transparent 14 to 20.
    out.clear();
    const uint32_t from = static_cast<uint32_t>(std::max(lo, 0));
    const RasterRun *ra = FirstRunAfter(img, static_cast<size_t>(a), from);
    const RasterRun *ea = img.runs.data() + img.rowRuns[static_cast<size_t>(a) + 1];
    const RasterRun *rb = FirstRunAfter(img, static_cast<size_t>(b), from);
    const RasterRun *eb = img.runs.data() + img.rowRuns[static_cast<size_t>(b) + 1];
    int x = lo;
    while (x < hi && ra != ea && rb != eb) {
        while (ra != ea && static_cast<int>(ra->x + ra->length) <= x)
            ++ra;
        while (rb != eb && static_cast<int>(rb->x + rb->length) <= x)
            ++rb;
        if (ra == ea || rb == eb)
            break;
        const int end = std::min(
            {static_cast<int>(ra->x + ra->length), static_cast<int>(rb->x + rb->length), hi});
        const RasterRun::Kind k = ra->kind == rb->kind ? ra->kind : RasterRun::Mixed;
        if (!out.empty() && out.back().kind == k)
            out.back().to = end;
        else
            out.push_back({x, end, k});
        x = end;
    }
    // Columns the runs do not reach are called mixed, the kind that is right for any pixel.
    if (x < hi)
        out.push_back({x, hi, RasterRun::Mixed});
}

struct alignas(16) HorizontalWeights {
    // Four copies of the first pixel's weight, then four of the second's, so one multiply weights
    // a whole pair. The struct's alignment is needed by the aligned load in HorizontalSpan.
    uint16_t w[8];
};

// Output columns [from, to) of one row, sampled horizontally from the vertically blended row
// (which starts at source column srcLo) and drawn by kind: opaque untinted pixels stored,
// others blended.
void HorizontalSpan(uint8_t *row, const uint8_t *blended, int srcLo,
                    const HorizontalWeights *weights, const Tap *cols, int k0, int from, int to,
                    RasterRun::Kind kind, bool flipX, int dx, int ow, const SpanTint &spanTint,
                    bool replace) {
    if (from >= to || kind == RasterRun::Transparent)
        return;
    const bool white = spanTint.white;
    const RasterColor tint = spanTint.color;
    const bool store = (white && kind == RasterRun::Opaque) || replace;
    int k = from;
#if defined(MB_PIXEL_SIMD)
    const Simd::V t = spanTint.lanes;
    auto one = [&](int at) {
        const size_t i = static_cast<size_t>(at - k0);
        const Simd::V pair =
            Simd::WidenLow(Simd::LoadTwo(blended + static_cast<size_t>(cols[i].i0 - srcLo) * 4));
        const Simd::V m =
            Simd::Mul16(pair, Simd::Load(reinterpret_cast<const uint8_t *>(weights[i].w)));
        return Simd::AddHalves16(m); // low four lanes: the pixel x 256
    };
    // Columns k..k+3, in the order they land (right to left when mirrored), and where the
    // leftmost lands.
    auto four = [&](int at) {
        const Simd::V p01 = Simd::ShiftRight16<8>(Simd::JoinLowHalves(one(at), one(at + 1)));
        const Simd::V p23 = Simd::ShiftRight16<8>(Simd::JoinLowHalves(one(at + 2), one(at + 3)));
        const Simd::V px = Simd::Narrow(p01, p23);
        return flipX ? Simd::ReversePixels(px) : px;
    };
    auto landing = [&](int at) {
        const int x = flipX ? dx + ow - 1 - (at + 3) : dx + at;
        return row + static_cast<size_t>(x) * 4;
    };
    if (to - k >= 4) {
        // The last four overlap the four before them (see BlendTail).
        uint8_t *lastD = landing(to - 4);
        const Simd::V before = Simd::Load(lastD);
        for (; k + 4 <= to; k += 4) {
            if (store)
                Simd::Store(landing(k), four(k));
            else
                Blend4(landing(k), four(k), t, !white);
        }
        if (k < to) {
            const Simd::V px = four(to - 4);
            Simd::Store(lastD, store ? px : Over(px, before, t, !white));
        }
        return;
    }
#endif
    auto sample = [&](int at, uint8_t *px) {
        const Tap &tap = cols[static_cast<size_t>(at - k0)];
        const uint8_t *p = blended + static_cast<size_t>(tap.i0 - srcLo) * 4;
        for (int c = 0; c < 4; ++c)
            px[c] = static_cast<uint8_t>((p[c] * (256 - tap.w) + p[4 + c] * tap.w) >> 8);
    };
#if defined(MB_PIXEL_SIMD)
    if (!store) {
        // Fewer than four columns blended four at once, in the order they land.
        const int n = to - k;
        alignas(16) uint8_t src[16] = {};
        for (int m = 0; m < n; ++m)
            sample(k + m, src + (flipX ? n - 1 - m : m) * 4);
        const int x = flipX ? dx + ow - to : dx + k;
        BlendTail(row + static_cast<size_t>(x) * 4, src, static_cast<uint32_t>(n), t, !white);
        return;
    }
#endif
    for (; k < to; ++k) {
        uint8_t px[4];
        sample(k, px);
        const int x = flipX ? dx + ow - 1 - k : dx + k;
        uint8_t *d = row + static_cast<size_t>(x) * 4;
        if (store)
            std::memcpy(d, px, 4);
        else if (white)
            Blend(d, px[0], px[1], px[2], px[3]);
        else
            BlendTinted(d, px, tint);
    }
}

} // namespace

void ResampleOnto(RasterTarget &target, const RasterImage &source, const ResampleRequest &q, int dx,
                  int dy, RasterColor tint, bool replace) {
    if (target.pixels == nullptr || tint.a == 0 || q.degrees != 0.0 ||
        source.rowRuns.size() != source.height + 1u)
        return;
    int ow = 0, oh = 0;
    ResampledSize(q, ow, oh);
    const int rx = std::clamp(q.x, 0, std::max(source.width - 1, 0));
    const int ry = std::clamp(q.y, 0, std::max(source.height - 1, 0));
    const int rw = std::min(q.width, source.width - rx);
    const int rh = std::min(q.height, source.height - ry);
    if (ow <= 0 || oh <= 0 || rw <= 0 || rh <= 0)
        return;
    // Output columns k run as unmirrored; the one drawn at x is k = x or ow - 1 - x.
    const int x0 = std::max(0, dx), x1 = std::min(target.width, dx + ow);
    const int y0 = std::max(0, dy), y1 = std::min(target.height, dy + oh);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int k0 = q.flipX ? dx + ow - x1 : x0 - dx;
    const int k1 = q.flipX ? dx + ow - x0 : x1 - dx;
    const double sx = static_cast<double>(rw) / ow, sy = static_cast<double>(rh) / oh;
    const SpanTint spanTint(tint);
    // Scratch kept between draws (drawing is on one thread): no allocation a draw.
    static std::vector<Tap> cols;
    static std::vector<int> loTap, hiTap;
    static std::vector<HorizontalWeights> weights;
    static std::vector<uint8_t> blended;
    static std::vector<Stretch> stretches;
    cols.resize(static_cast<size_t>(k1 - k0));
    for (int k = k0; k < k1; ++k)
        cols[static_cast<size_t>(k - k0)] = TapAt(rx + (k + 0.5) * sx, rx, rw);
    const int srcLo = cols.front().i0, srcHi = cols.back().i1 + 1;
    // Per column: the first and last source column it reads, and its two weights, four lanes
    // each (one pixel's channels).
    loTap.resize(cols.size());
    hiTap.resize(cols.size());
    weights.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        loTap[i] = cols[i].i0;
        hiTap[i] = cols[i].w != 0 ? cols[i].i1 : cols[i].i0;
        for (int c = 0; c < 4; ++c) {
            weights[i].w[c] = static_cast<uint16_t>(256 - cols[i].w);
            weights[i].w[4 + c] = static_cast<uint16_t>(cols[i].w);
        }
    }
    // A vertically blended source row, one pixel longer so that a tap's pair is one load.
    blended.assign(static_cast<size_t>(srcHi - srcLo + 1) * 4, 0);
    const size_t stride = static_cast<size_t>(source.width) * 4;
    for (int y = y0; y < y1; ++y) {
        const int j = q.flipY ? dy + oh - 1 - y : y - dy;
        const Tap ty = TapAt(ry + (j + 0.5) * sy, ry, rh);
        Stretches(source, ty.i0, ty.i1, srcLo, srcHi, stretches);
        if (stretches.size() == 1 && stretches[0].kind == RasterRun::Transparent)
            continue;
        // The two source rows blended over source columns [a, b).
        const uint8_t *r0 = source.rgba.data() + static_cast<size_t>(ty.i0) * stride;
        const uint8_t *r1 = source.rgba.data() + static_cast<size_t>(ty.i1) * stride;
        auto blendColumns = [&](int a, int b) {
            a = std::max(a, srcLo);
            b = std::min(b, srcHi);
            if (a >= b)
                return;
            const size_t from = static_cast<size_t>(a) * 4;
            const size_t count = static_cast<size_t>(b - a) * 4;
            uint8_t *out = blended.data() + static_cast<size_t>(a - srcLo) * 4;
            if (ty.w == 0) {
                std::memcpy(out, r0 + from, count);
                return;
            }
            const int w1 = ty.w, w0 = 256 - ty.w;
            size_t i = 0;
#if defined(MB_PIXEL_SIMD)
            const Simd::V m0 = Simd::Splat16(static_cast<uint16_t>(w0));
            const Simd::V m1 = Simd::Splat16(static_cast<uint16_t>(w1));
            auto mix = [&](Simd::V top, Simd::V bottom) {
                return Simd::ShiftRight16<8>(
                    Simd::Add16(Simd::Mul16(top, m0), Simd::Mul16(bottom, m1)));
            };
            for (; i + 16 <= count; i += 16) {
                const Simd::V va = Simd::Load(r0 + from + i);
                const Simd::V vb = Simd::Load(r1 + from + i);
                Simd::Store(out + i, Simd::Narrow(mix(Simd::WidenLow(va), Simd::WidenLow(vb)),
                                                  mix(Simd::WidenHigh(va), Simd::WidenHigh(vb))));
            }
#endif
            for (; i < count; ++i)
                out[i] = static_cast<uint8_t>((r0[from + i] * w0 + r1[from + i] * w1) >> 8);
        };
        uint8_t *row = target.pixels + static_cast<size_t>(y) * static_cast<size_t>(target.pitch);
        // Output columns whose taps lie inside one stretch take its kind; those across two
        // are mixed; each column is drawn once. Taps rise with k, and so do the stretches:
        // four cursors walk forward.
        int touchFrom = k0, touchTo = k0, inFrom = k0, inTo = k0, done = k0;
        // The first column from k whose tap reaches value: guessed from the mapping (a tap
        // reaches v about where the sample position does), then settled on the taps.
        auto advance = [&](int &k, const std::vector<int> &taps, int value, double reach) {
            const double guess = std::ceil((reach + 0.5 - rx) / sx - 0.5);
            int at = std::clamp(static_cast<int>(std::clamp(guess, -1.0, 1e9)), k, k1);
            while (at > k && taps[static_cast<size_t>(at - 1 - k0)] >= value)
                --at;
            while (at < k1 && taps[static_cast<size_t>(at - k0)] < value)
                ++at;
            k = at;
        };
        for (const Stretch &st : stretches) {
            if (st.kind == RasterRun::Transparent)
                continue;
            advance(touchFrom, hiTap, st.from, st.from - 1.0);
            advance(touchTo, loTap, st.to, st.to);
            advance(inFrom, loTap, st.from, st.from);
            advance(inTo, hiTap, st.to, st.to - 1.0);
            const int a = std::max(done, touchFrom);
            const int b = touchTo;
            if (a >= b)
                continue;
            const int ia = std::clamp(inFrom, a, b);
            const int ib = std::clamp(inTo, ia, b);
            blendColumns(st.from - 1, st.to + 1);
            HorizontalSpan(row, blended.data(), srcLo, weights.data(), cols.data(), k0, a, ia,
                           RasterRun::Mixed, q.flipX, dx, ow, spanTint, replace);
            HorizontalSpan(row, blended.data(), srcLo, weights.data(), cols.data(), k0, ia, ib,
                           st.kind, q.flipX, dx, ow, spanTint, replace);
            HorizontalSpan(row, blended.data(), srcLo, weights.data(), cols.data(), k0, ib, b,
                           RasterRun::Mixed, q.flipX, dx, ow, spanTint, replace);
            done = b;
        }
    }
}

void RasterTriangle(RasterTarget &target, const RasterImage *image, const RasterVertex v[3],
                    RasterColor color) {
    if (target.pixels == nullptr || color.a == 0)
        return;
    // Twice the signed area. Zero means the corners lie on one line, and a corner that is not a
    // number makes the area not finite; both are dropped before the division below.
    const double area =
        (static_cast<double>(v[1].x) - v[0].x) * (static_cast<double>(v[2].y) - v[0].y) -
        (static_cast<double>(v[2].x) - v[0].x) * (static_cast<double>(v[1].y) - v[0].y);
    if (area == 0.0 || !std::isfinite(area))
        return;
    // Lets corners be given in either winding order: the edge function is multiplied by this sign,
    // so inside is positive for both.
    const double sign = area > 0.0 ? 1.0 : -1.0;
    const double minX = std::min({v[0].x, v[1].x, v[2].x});
    const double maxX = std::max({v[0].x, v[1].x, v[2].x});
    const double minY = std::min({v[0].y, v[1].y, v[2].y});
    const double maxY = std::max({v[0].y, v[1].y, v[2].y});
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(target.width, static_cast<int>(std::ceil(maxX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(target.height, static_cast<int>(std::ceil(maxY)));
    // Edge function of the edge from a to b at p, positive inside.
    auto edge = [sign](const RasterVertex &a, const RasterVertex &b, double px, double py) {
        return sign * ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x));
    };
    const double inv = 1.0 / std::fabs(area);
    for (int y = y0; y < y1; ++y) {
        uint8_t *row = target.pixels + static_cast<size_t>(y) * static_cast<size_t>(target.pitch);
        const double py = y + 0.5;
        for (int x = x0; x < x1; ++x) {
            const double px = x + 0.5;
            // Each value belongs to the corner opposite its edge, and the three add up to the
            // absolute area. For corners (0,0), (4,0), (0,4) the area is 16, and pixel (0,0),
            // centred at 0.5, 0.5, gives 12, 2 and 2: weights 0.75, 0.125 and 0.125. A centre
            // exactly on an edge counts as inside.
            const double w0 = edge(v[1], v[2], px, py);
            const double w1 = edge(v[2], v[0], px, py);
            const double w2 = edge(v[0], v[1], px, py);
            if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0)
                continue;
            uint8_t *d = row + static_cast<size_t>(x) * 4;
            // Without an image, or with an empty one, the triangle is filled with the plain
            // colour.
            if (image == nullptr || image->width <= 0 || image->height <= 0) {
                Blend(d, color.r, color.g, color.b, color.a);
                continue;
            }
            const double u = (w0 * v[0].u + w1 * v[1].u + w2 * v[2].u) * inv;
            const double t = (w0 * v[0].v + w1 * v[1].v + w2 * v[2].v) * inv;
            // Takes the texel the position falls in, without interpolation. A coordinate of 1.0
            // would give one past the last texel, so the clamp brings it back; coordinates outside
            // 0..1 repeat the edge texel. The image's runs are not used here.
            const int tx = std::clamp(static_cast<int>(u * image->width), 0, image->width - 1);
            const int ty = std::clamp(static_cast<int>(t * image->height), 0, image->height - 1);
            const uint8_t *s =
                image->rgba.data() + (static_cast<size_t>(ty) * static_cast<size_t>(image->width) +
                                      static_cast<size_t>(tx)) *
                                         4;
            BlendTinted(d, s, color);
        }
    }
}

} // namespace Engine::Platform
