// The software renderer's own pixel work: images with their transparent and opaque runs,
// clipped 1:1 copies, resampled (scaled, turned, mirrored) copies, filled triangles.
// SDL's software renderer resamples into a fresh temporary surface on every scaled or turned
// draw; the render device instead keeps resampled copies (ResampleCache) and copies them
// 1:1, skipping transparent runs and copying opaque runs without blending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Platform {

// A run of pixels in one row of a RasterImage: all transparent (skipped), all opaque (copied)
// or mixed (blended). Runs of a row cover it from left to right.
struct RasterRun {
    enum Kind : uint8_t { Transparent, Opaque, Mixed };
    uint32_t x = 0;
    uint32_t length = 0;
    Kind kind = Transparent;
};

// RGBA pixels (R, G, B, A bytes), rows from the top, with each row's runs.
struct RasterImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Runs of row y are runs[rowRuns[y]] .. runs[rowRuns[y + 1] - 1].
    std::vector<uint32_t> rowRuns;
    std::vector<RasterRun> runs;

    // Packed (kept copies are): row y holds only its pixels from rowFirst[y] to the end of its
    // last run that is not transparent, from byte rowStart[y] of rgba on. Empty: rows are
    // whole, width * 4 bytes apart.
    std::vector<uint32_t> rowStart;
    std::vector<uint32_t> rowFirst;

    // Finds the runs of every row (after the pixels change; not on a packed image).
    void FindRuns();
    // Drops every row's transparent pixels before its first run and after its last that are
    // not transparent (its runs found first). A packed image is drawn by RasterCopy and
    // RasterCopyMirrored only.
    void Pack();
    bool packed() const { return !rowStart.empty(); }
    // Pixel x of row y; with a packed image, x inside what the row holds.
    const uint8_t *Pixel(size_t y, uint32_t x) const {
        if (rowStart.empty())
            return rgba.data() + (y * static_cast<size_t>(width) + x) * 4;
        return rgba.data() + rowStart[y] + static_cast<size_t>(x - rowFirst[y]) * 4;
    }
    // Bytes held (pixels and runs).
    size_t bytes() const;
};

// The canvas drawn on: RGBA bytes, `pitch` bytes from one row to the next.
struct RasterTarget {
    uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

struct RasterColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool white() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

void RasterFill(RasterTarget &target, RasterColor color);

// Copies the image's region (sx, sy, w, h) with its top-left at (dx, dy), clipped to the
// target, tinted and alpha-blended like SDL's blend mode (colour and alpha modulated).
void RasterCopy(RasterTarget &target, const RasterImage &image, int sx, int sy, int w, int h,
                int dx, int dy, RasterColor tint);

// The same for a region inside the image, mirrored left-right and/or top-bottom; false
// (nothing drawn) when the region is not inside the image.
bool RasterCopyMirrored(RasterTarget &target, const RasterImage &image, int sx, int sy, int w,
                        int h, int dx, int dy, bool flipX, bool flipY, RasterColor tint);

// What a resampled copy shows: the region (x, y, width, height) of the source in pixels,
// drawn into a rectangle of drawWidth x drawHeight pixels, mirrored, then turned clockwise
// on screen by degrees about its centre.
struct ResampleRequest {
    int x = 0, y = 0, width = 0, height = 0;
    float drawWidth = 0.0f, drawHeight = 0.0f;
    double degrees = 0.0;
    bool flipX = false, flipY = false;
};

// The size of the image a request makes: the drawn rectangle, or the box around it turned.
void ResampledSize(const ResampleRequest &request, int &width, int &height);

// Resamples bilinearly into out (sized by ResampledSize; its runs found). Pixels whose
// centre falls outside the turned rectangle are transparent; samples never read outside the
// source region (neighbouring frames of a sheet do not bleed in).
void Resample(const RasterImage &source, const ResampleRequest &request, RasterImage &out);

// Draws an upright request (degrees 0) resampled straight onto the target, its top-left at
// (dx, dy): only the pixels that land on the target, and only where the source is not
// transparent; where it is opaque, without blending. With `replace` the pixels are written
// as they are, not blended (making a copy on a cleared target).
void ResampleOnto(RasterTarget &target, const RasterImage &source, const ResampleRequest &request,
                  int dx, int dy, RasterColor tint, bool replace = false);

// One triangle, screen pixels, in a single colour, or textured with affine texture
// coordinates (0..1 over the image) sampled at the nearest texel and tinted by the colour.
struct RasterVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
};
void RasterTriangle(RasterTarget &target, const RasterImage *image, const RasterVertex v[3],
                    RasterColor color);

} // namespace Engine::Platform
