// The drawing side of the SDL renderer: textures by id, batched triangles, clearing, read-back.
#pragma once

#include "engine/platform/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

// Laid out like SDL_Vertex, so batches go to the renderer without copying.
struct DrawVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

struct DrawRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct DrawColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A texture held by the renderer. 0 is none. Ids are never reused: a texture of a renderer
// that has gone (detached, or replaced) is simply unknown, and draws with it fail.
using TextureId = uint32_t;
inline constexpr TextureId kNoTexture = 0;

class RenderDevice final {
public:
    // Attaches the window code's renderer, if the video is up; Detach takes it back (and
    // drops the private one). Either way every texture is dropped.
    static void AttachPlatformRenderer();
    static void Detach();
    // The attached renderer; without one, a private software renderer on a canvas of this
    // size (tests and tools that draw without a window). False if neither works.
    static bool EnsureRenderer(int canvasWidth, int canvasHeight);
    static bool hasRenderer();
    // Changes with every attach and detach (and with a new private renderer).
    static unsigned generation();

    // Uploads RGBA rows from the top (4 bytes a pixel); kNoTexture, with the reason in error,
    // when the renderer cannot hold it.
    static TextureId CreateTexture(int width, int height, const uint8_t *rgba, std::string &error);
    // The same from pixels the caller can do without: the software renderer keeps them as
    // its copy without copying them (rgba is left empty); other renderers upload them and
    // leave rgba as it was.
    static TextureId CreateTextureTaking(int width, int height, std::vector<uint8_t> &rgba,
                                         std::string &error);
    // New pixels for the whole texture (same size); false for an unknown id.
    static bool UpdateTexture(TextureId id, const uint8_t *rgba);
    static bool HasTexture(TextureId id);
    // Unknown ids are ignored.
    static void DestroyTexture(TextureId id);
    static size_t textureCount();

    // True when the renderer is a software one drawn on by us (headless, private, a window's
    // software renderer through a canvas of ours): then mirroring is part of every draw and
    // needs no mirrored texture.
    static bool drawsInSoftware();
    // True when a left-right mirrored draw is slow and a mirrored copy of the texture is
    // worth its memory: SDL's own software renderer (SetOwnSoftwareDrawing off). A GPU
    // renderer mirrors for free, and our software drawing mirrors as it copies.
    static bool mirrorsByCopy();
    // Off, a software renderer attached from then on is drawn on by SDL itself, as before
    // the device drew on it (the render bench compares the two in one run). On by default.
    static void SetOwnSoftwareDrawing(bool on);
    // Kept resampled copies: bytes, entries, hits and misses count both kinds; budget is
    // the scenery's, animationBudget that of the frames of animations kept from their first
    // draw.
    struct ResampleStats {
        size_t bytes = 0;
        size_t budget = 0;
        size_t entries = 0;
        uint64_t hits = 0;
        uint64_t misses = 0;
        size_t animationBytes = 0;
        size_t animationBudget = 0;
        size_t animationEntries = 0;
    };
    static ResampleStats resampleStats();
    // Bytes the kept resampled copies may take, the scenery's and the animation frames'
    // (least recently drawn dropped first).
    static void SetResampleBudget(size_t bytes, size_t animationBytes);

    static void Clear(DrawColor color);
    // Triangles in canvas pixels (origin top-left); kNoTexture draws plain colour. Indices
    // are into vertices.
    static bool DrawTriangles(TextureId texture, const DrawVertex *vertices, int vertexCount,
                              const int *indices, int indexCount);
    // One axis-aligned textured rectangle (the fast path of the software renderer; SDL
    // batches these itself on GPU renderers). src in texture pixels, rows from the top.
    static bool DrawRectangle(TextureId texture, DrawRect src, DrawRect dst, bool flipX, bool flipY,
                              DrawColor color);
    // The same, turned clockwise on screen by degrees about the rectangle's centre.
    static bool DrawTurnedRectangle(TextureId texture, DrawRect src, DrawRect dst, double degrees,
                                    bool flipX, bool flipY, DrawColor color);
    // Hands what was drawn in software since Clear to the renderer, when it does not draw
    // into the canvas itself (a window's software renderer); drawing by others (the
    // overlays) comes after. Nothing otherwise.
    static void FinishDrawing();
    // The current frame as RGBA rows from the top; false with the reason in error.
    static bool ReadPixels(int &width, int &height, std::vector<uint8_t> &rgba, std::string &error);
};

} // namespace Engine::Platform
