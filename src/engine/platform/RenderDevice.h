// The drawing side of the SDL renderer: textures, batched triangles, clearing, read-back.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace Engine::Platform {

// Laid out like SDL_Vertex, so batches go to the renderer without copying.
struct DrawVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

class RenderDevice final {
public:
    // The window code hands over the renderer it made (a window's, or the headless software
    // renderer on a 1280x720 surface), and takes it back before destroying it.
    static void Attach(SDL_Renderer *renderer);
    static void Detach();
    // Attaches the window code's renderer, if the video is up.
    static void AttachPlatformRenderer();
    // The attached renderer; without one, a private software renderer on a 1280x720
    // surface (tests and tools that draw without a window). False if neither works.
    static bool EnsureRenderer();
    static bool hasRenderer();
    static SDL_Renderer *renderer();
    // Changes with every attach and detach: texture copies of an older renderer are void.
    static unsigned generation();

    static void Clear(Color color);
    // Triangles in logical screen pixels (origin top-left); texture may be null (plain
    // colour). Indices are into vertices.
    static bool DrawTriangles(const Texture *texture, const DrawVertex *vertices, int vertexCount,
                              const int *indices, int indexCount);
    // One axis-aligned textured rectangle (the fast path of the software renderer; SDL
    // batches these itself on GPU renderers). src in texture pixels, rows from the top.
    static bool DrawRect(const Texture &texture, Rect src, Rect dst, bool flipX, bool flipY,
                         Color color);
    // The same, turned clockwise on screen by degrees about the rectangle's centre.
    static bool DrawTurnedRect(const Texture &texture, Rect src, Rect dst, double degrees,
                               bool flipX, bool flipY, Color color);
    // The current frame as RGBA rows from the top.
    static bool ReadPixels(int &width, int &height, std::vector<uint8_t> &rgba);
    static void ReleaseTexture(Texture::DeviceCopy &copy);
};

} // namespace Engine::Platform
