#include "engine/platform/RenderDevice.h"

#include "engine/platform/PlatformLog.h"
#include "engine/platform/ResampleCache.h"
#include "engine/platform/SdlContext.h"
#include "engine/platform/SoftRaster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace Engine::Platform {

// DrawTriangles reinterprets arrays of DrawVertex as SDL_Vertex. A change to either layout has to
// stop the build here, or SDL would read colours and coordinates from the wrong bytes.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_Renderer *attached = nullptr;
SDL_Renderer *own = nullptr;
SDL_Surface *ownSurface = nullptr;
// Raised by ForgetTextures, so a holder of texture ids can compare it with a remembered value to
// learn that its ids have gone.
unsigned gen = 1;
// Starts at 1 because 0 is kNoTexture. It is not reset when textures are dropped, which keeps an
// old id from matching a new texture.
TextureId nextId = 1;
std::unordered_map<TextureId, SDL_Texture *> textures;

// A renderer drawing into a surface we can reach (the headless one, the private one) is
// drawn on directly: the canvas is that surface, the textures are our own images, and
// scaled or turned copies are resampled once and kept. SDL's software renderer would
// resample into a temporary surface on every draw. A window's software renderer gets a
// canvas of ours, handed to it once a frame as one streaming texture.
SDL_Surface *canvas = nullptr;
bool ownDrawing = true;
SDL_Surface *windowCanvas = nullptr;
SDL_Texture *canvasTexture = nullptr;
bool canvasPending = false;
std::unordered_map<TextureId, RasterImage> images;
// About six screens at 1280x720: what a song's steady scenery keeps (a song in a window
// used no more CPU at 24 MB than at 48, and 7 % more of a core at 8 MB); more only kept
// sizes the camera had zoomed through.
constexpr size_t kDefaultResampleBudget = size_t{24} << 20;
ResampleCache &Resampled() {
    static ResampleCache cache(kDefaultResampleBudget);
    return cache;
}
// The frames of animations drawn scaled, each kept at its drawn size from its first draw,
// in a budget of their own: a loop longer than it only costs its own copies, never the
// scenery's.
constexpr size_t kDefaultAnimationBudget = size_t{6} << 20;
ResampleCache &AnimationFrames() {
    static ResampleCache cache(kDefaultAnimationBudget);
    return cache;
}

// An attached renderer takes precedence over the private one; null means nothing can be drawn.
SDL_Renderer *Current() {
    return attached != nullptr ? attached : own;
}

// The renderer owns its textures and frees them with itself; only the table is dropped.
void ForgetTextures() {
    textures.clear();
    images.clear();
    Resampled().Clear();
    AnimationFrames().Clear();
    ++gen;
}

SDL_Surface *CanvasOf(SDL_Renderer *renderer, SDL_Surface *surface) {
    // The raster code writes to the pixels without locking and expects bytes in RGBA order, so a
    // surface that needs a lock or has another format is turned down. The null result leaves the
    // drawing to SDL.
    if (renderer == nullptr || surface == nullptr || SDL_MUSTLOCK(surface) ||
        surface->format->format != SDL_PIXELFORMAT_RGBA32)
        return nullptr;
    return surface;
}

RasterTarget Target() {
    RasterTarget t;
    if (canvas != nullptr) {
        t.pixels = static_cast<uint8_t *>(canvas->pixels);
        t.width = canvas->w;
        t.height = canvas->h;
        t.pitch = canvas->pitch;
    }
    return t;
}

RasterColor ToRaster(DrawColor c) {
    return {c.r, c.g, c.b, c.a};
}

const RasterImage *FindImage(TextureId id) {
    if (id == kNoTexture)
        return nullptr;
    auto it = images.find(id);
    return it != images.end() ? &it->second : nullptr;
}

// The resampled copy of the request (or the region itself when it is drawn 1:1 unmirrored),
// its top-left corner placed so that its centre is at (cx, cy).
bool DrawResampled(TextureId texture, const RasterImage &image, ResampleRequest q, float cx,
                   float cy, DrawColor color) {
    if (color.a == 0)
        return true;
    RasterTarget target = Target();
    const ResampleRequest asked = q;
    q = ResampleCache::Rounded(q);
    int w = 0, h = 0;
    ResampledSize(q, w, h);
    const int x0 = static_cast<int>(std::lround(cx - w * 0.5f));
    const int y0 = static_cast<int>(std::lround(cy - h * 0.5f));
    if (w <= 0 || h <= 0 || x0 >= target.width || y0 >= target.height || x0 + w <= 0 || y0 + h <= 0)
        return true;
    if (q.degrees == 0.0 && w == q.width && h == q.height) {
        if (!q.flipX && !q.flipY) {
            RasterCopy(target, image, q.x, q.y, w, h, x0, y0, ToRaster(color));
            return true;
        }
        if (RasterCopyMirrored(target, image, q.x, q.y, w, h, x0, y0, q.flipX, q.flipY,
                               ToRaster(color)))
            return true;
    }
    if (q.degrees == 0.0) {
        // Upright: a copy is kept of what has looked the same for a while (the scenery), and
        // of each frame of an animation drawn at a scale that holds, from its first draw
        // (the loop comes back to it); the rest (a sprite zooming) is resampled straight
        // onto the canvas, where only what lands on it and is not transparent costs
        // anything.
        ResampleCache &scenery = Resampled();
        ResampleCache &frames = AnimationFrames();
        const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        auto make = [&] {
            RasterImage made;
            made.width = w;
            made.height = h;
            made.rgba.assign(bytes, 0);
            RasterTarget onto{made.rgba.data(), w, h, w * 4};
            ResampleOnto(onto, image, q, 0, 0, RasterColor{}, true);
            made.FindRuns();
            return made;
        };
        const RasterImage *kept = scenery.Find(texture, q);
        if (kept == nullptr && scenery.Steady(texture, q) && bytes <= scenery.budget()) {
            // Scenery first: what has looked the same for a while moves out of the animation
            // frames' budget (or is made).
            RasterImage moved;
            kept = &scenery.Keep(texture, q,
                                 frames.Take(texture, q, moved) ? std::move(moved) : make());
        }
        if (kept == nullptr) {
            // The scale is noted on every draw, found or not, so that its count holds while
            // the loop finds its frames.
            const bool steadyScale = frames.SteadyScale(texture, asked);
            kept = frames.Find(texture, q);
            // Room for the pixels and, generously, their runs: a copy made and then found
            // not to fit would be made again on every draw.
            const size_t estimate = bytes + static_cast<size_t>(h) * 40 + 4;
            if (kept == nullptr && steadyScale && frames.MakeRoom(estimate))
                kept = &frames.Keep(texture, q, make(), true);
        }
        if (kept != nullptr)
            RasterCopy(target, *kept, 0, 0, kept->width, kept->height, x0, y0, ToRaster(color));
        else
            ResampleOnto(target, image, q, x0, y0, ToRaster(color));
        return true;
    }
    const RasterImage &copy = Resampled().Get(texture, image, q);
    RasterCopy(target, copy, 0, 0, copy.width, copy.height, x0, y0, ToRaster(color));
    return true;
}

// Source edges become whole texture pixels, while the drawn size and angle stay exact until
// ResampleCache::Rounded. The destination's position is left out, so an image that only moves
// keeps using the same copy.
ResampleRequest RequestOf(DrawRect src, DrawRect dst, double degrees, bool flipX, bool flipY) {
    ResampleRequest q;
    q.x = static_cast<int>(std::lround(src.x));
    q.y = static_cast<int>(std::lround(src.y));
    q.width = static_cast<int>(std::lround(src.width));
    q.height = static_cast<int>(std::lround(src.height));
    q.drawWidth = dst.width;
    q.drawHeight = dst.height;
    q.degrees = degrees;
    q.flipX = flipX;
    q.flipY = flipY;
    return q;
}

// The private renderer draws into the surface, so it has to be destroyed first.
void DropOwn() {
    if (own != nullptr) {
        SDL_DestroyRenderer(own);
        own = nullptr;
    }
    if (ownSurface != nullptr) {
        SDL_FreeSurface(ownSurface);
        ownSurface = nullptr;
    }
}

SDL_Texture *Find(TextureId id) {
    if (id == kNoTexture)
        return nullptr;
    auto it = textures.find(id);
    return it != textures.end() ? it->second : nullptr;
}

void SetTint(SDL_Texture *t, DrawColor c) {
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
}

SDL_RendererFlip Flip(bool flipX, bool flipY) {
    return static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                         (flipY ? SDL_FLIP_VERTICAL : 0));
}

// Rounds position and size separately, which suits source rectangles; DrawRectangle rounds both
// edges of its destination instead.
SDL_Rect Whole(DrawRect r) {
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

// Copies src of the texture tinted by color with draw(renderer, texture, src rectangle), which
// returns SDL's status; the tint is taken off again afterwards.
template <typename Draw>
bool CopyTinted(TextureId texture, DrawRect src, DrawColor color, Draw draw) {
    SDL_Renderer *r = Current();
    SDL_Texture *t = Find(texture);
    if (r == nullptr || t == nullptr)
        return false;
    SetTint(t, color);
    const int ok = draw(r, t, Whole(src));
    // The default DrawColor is opaque white, which leaves a texture unchanged. The tint is state
    // of the texture and would otherwise carry over to a DrawTriangles call with it.
    SetTint(t, DrawColor{});
    return ok == 0;
}

} // namespace

// Lets the window code see whether its renderer is the one in use here before destroying it.
SDL_Renderer *DeviceRenderer() {
    return Current();
}

namespace {

// The renderer frees the texture with itself; only the surface is ours to free.
void DropWindowCanvas() {
    if (windowCanvas != nullptr) {
        SDL_FreeSurface(windowCanvas);
        windowCanvas = nullptr;
    }
    canvasTexture = nullptr;
    canvasPending = false;
}

// A canvas of the renderer's logical size and a texture to hand it over, for a window's
// software renderer; null (SDL draws) when it is not one or either cannot be made.
SDL_Surface *WindowCanvasFor(SDL_Renderer *renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        return nullptr;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &w, &h);
    // SDL gives a logical size of 0 by 0 when none is set; the canvas then takes the size of the
    // renderer's output.
    if ((w <= 0 || h <= 0) && SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        return nullptr;
    if (w <= 0 || h <= 0)
        return nullptr;
    windowCanvas = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    canvasTexture = windowCanvas == nullptr ? nullptr
                                            : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                                SDL_TEXTUREACCESS_STREAMING, w, h);
    // Covers a failed surface as well as a failed texture; the half-made pair is dropped so that
    // no surface stays behind without its texture.
    if (canvasTexture == nullptr) {
        DropWindowCanvas();
        return nullptr;
    }
    // The canvas is a finished picture, so it replaces what lies below; blending would mix it with
    // the cleared output wherever its alpha is under 255.
    SDL_SetTextureBlendMode(canvasTexture, SDL_BLENDMODE_NONE);
    return CanvasOf(renderer, windowCanvas);
}

} // namespace

void AttachRenderer(SDL_Renderer *renderer) {
    DropOwn();
    DropWindowCanvas();
    attached = renderer;
    // DropOwn and DropWindowCanvas may just have freed the surface this pointed to, so it is
    // cleared before a new one is chosen.
    canvas = nullptr;
    if (ownDrawing && renderer != nullptr) {
        // The platform's headless renderer already draws into a reachable surface, which becomes
        // the canvas itself. Another renderer gets a canvas only if it is a software one.
        canvas = renderer == Renderer() && HeadlessSurface() != nullptr
                     ? CanvasOf(renderer, HeadlessSurface())
                     : WindowCanvasFor(renderer);
    }
    ForgetTextures();
}

void RenderDevice::AttachPlatformRenderer() {
    if (SDL_Renderer *r = Platform::Renderer())
        AttachRenderer(r);
}

void RenderDevice::Detach() {
    // The attached renderer lives on after a detach, so its streaming texture is destroyed here.
    // This must happen while that renderer still exists, which is why ShutdownVideo detaches
    // before destroying it.
    if (canvasTexture != nullptr && attached != nullptr)
        SDL_DestroyTexture(canvasTexture);
    DropWindowCanvas();
    attached = nullptr;
    canvas = nullptr;
    DropOwn();
    ForgetTextures();
}

// The size counts only when the private renderer has to be made; an existing renderer is kept
// whatever its size.
bool RenderDevice::EnsureRenderer(int canvasWidth, int canvasHeight) {
    if (Current() != nullptr)
        return true;
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return false;
    ownSurface =
        SDL_CreateRGBSurfaceWithFormat(0, canvasWidth, canvasHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (ownSurface == nullptr)
        return false;
    own = SDL_CreateSoftwareRenderer(ownSurface);
    if (own == nullptr) {
        Report(Severity::Error, std::string("Cannot make a software renderer: ") + SDL_GetError());
        DropOwn();
        return false;
    }
    canvas = ownDrawing ? CanvasOf(own, ownSurface) : nullptr;
    ForgetTextures();
    return true;
}

bool RenderDevice::hasRenderer() {
    return Current() != nullptr;
}
unsigned RenderDevice::generation() {
    return gen;
}

TextureId RenderDevice::CreateTexture(int width, int height, const uint8_t *rgba,
                                      std::string &error) {
    SDL_Renderer *r = Current();
    if (r == nullptr) {
        error = "no renderer";
        return kNoTexture;
    }
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        error = "no pixels";
        return kNoTexture;
    }
    if (canvas != nullptr) {
        std::vector<uint8_t> copy(rgba, rgba + static_cast<size_t>(width) *
                                                   static_cast<size_t>(height) * 4);
        return CreateTextureTaking(width, height, copy, error);
    }
    SDL_Texture *t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t == nullptr) {
        error = SDL_GetError();
        return kNoTexture;
    }
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    const TextureId id = nextId++;
    textures[id] = t;
    return id;
}

TextureId RenderDevice::CreateTextureTaking(int width, int height, std::vector<uint8_t> &rgba,
                                            std::string &error) {
    const size_t size =
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    if (canvas == nullptr || Current() == nullptr || width <= 0 || height <= 0 ||
        rgba.size() != size) {
        return CreateTexture(width, height, rgba.empty() ? nullptr : rgba.data(), error);
    }
    RasterImage image;
    image.width = width;
    image.height = height;
    image.rgba = std::move(rgba);
    rgba.clear();
    image.FindRuns();
    const TextureId id = nextId++;
    images.emplace(id, std::move(image));
    return id;
}

bool RenderDevice::UpdateTexture(TextureId id, const uint8_t *rgba) {
    if (auto it = images.find(id); it != images.end() && rgba != nullptr) {
        RasterImage &image = it->second;
        std::copy(rgba, rgba + image.rgba.size(), image.rgba.begin());
        image.FindRuns();
        Resampled().Forget(id);
        AnimationFrames().Forget(id);
        return true;
    }
    SDL_Texture *t = Find(id);
    if (t == nullptr || rgba == nullptr)
        return false;
    int w = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr) != 0)
        return false;
    return SDL_UpdateTexture(t, nullptr, rgba, w * 4) == 0;
}

bool RenderDevice::HasTexture(TextureId id) {
    return Find(id) != nullptr || FindImage(id) != nullptr;
}

void RenderDevice::DestroyTexture(TextureId id) {
    if (images.erase(id) > 0) {
        Resampled().Forget(id);
        AnimationFrames().Forget(id);
        return;
    }
    auto it = textures.find(id);
    if (it == textures.end())
        return;
    SDL_DestroyTexture(it->second);
    textures.erase(it);
}

size_t RenderDevice::textureCount() {
    return textures.size() + images.size();
}

bool RenderDevice::drawsInSoftware() {
    return canvas != nullptr;
}

bool RenderDevice::mirrorsByCopy() {
    SDL_Renderer *r = Current();
    SDL_RendererInfo info{};
    return r != nullptr && canvas == nullptr && SDL_GetRendererInfo(r, &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void RenderDevice::SetOwnSoftwareDrawing(bool on) {
    ownDrawing = on;
}

RenderDevice::ResampleStats RenderDevice::resampleStats() {
    const ResampleCache &c = Resampled();
    const ResampleCache &a = AnimationFrames();
    return {c.bytes() + a.bytes(),
            c.budget(),
            c.entries() + a.entries(),
            c.hits() + a.hits(),
            c.misses() + a.misses(),
            a.bytes(),
            a.budget(),
            a.entries()};
}

void RenderDevice::SetResampleBudget(size_t bytes, size_t animationBytes) {
    Resampled().SetBudget(bytes);
    AnimationFrames().SetBudget(animationBytes);
}

void RenderDevice::Clear(DrawColor c) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return;
    if (canvas != nullptr) {
        // What SDL still has queued (last frame's overlay, the window code's clear) lands
        // first; from here on this frame is drawn straight into the canvas.
        SDL_RenderFlush(r);
        Resampled().BeginFrame();
        AnimationFrames().BeginFrame();
        RasterTarget target = Target();
        RasterFill(target, ToRaster(c));
        canvasPending = canvasTexture != nullptr;
        return;
    }
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
}

bool RenderDevice::DrawTriangles(TextureId texture, const DrawVertex *vertices, int vertexCount,
                                 const int *indices, int indexCount) {
    SDL_Renderer *r = Current();
    if (r == nullptr || vertexCount <= 0)
        return false;
    if (canvas != nullptr) {
        const RasterImage *image = nullptr;
        if (texture != kNoTexture && (image = FindImage(texture)) == nullptr)
            return false;
        RasterTarget target = Target();
        const int count = indices != nullptr ? indexCount : vertexCount;
        // Leftover entries that do not fill a triangle are skipped: 7 indices draw two triangles
        // and ignore the last one.
        for (int i = 0; i + 2 < count; i += 3) {
            RasterVertex v[3];
            const DrawVertex *first = nullptr;
            for (int k = 0; k < 3; ++k) {
                const int at = indices != nullptr ? indices[i + k] : i + k;
                // An index outside the vertices ends the batch with false, and the triangles
                // before it stay on the canvas.
                if (at < 0 || at >= vertexCount)
                    return false;
                const DrawVertex &d = vertices[at];
                first = first != nullptr ? first : &d;
                v[k] = {d.x, d.y, d.u, d.v};
            }
            // One colour a triangle: the engine's quads are single-coloured.
            RasterTriangle(target, image, v, {first->r, first->g, first->b, first->a});
        }
        return true;
    }
    SDL_Texture *t = nullptr;
    if (texture != kNoTexture) {
        t = Find(texture);
        if (t == nullptr)
            return false;
    }
    return SDL_RenderGeometry(r, t, reinterpret_cast<const SDL_Vertex *>(vertices), vertexCount,
                              indices, indexCount) == 0;
}

bool RenderDevice::DrawRectangle(TextureId texture, DrawRect src, DrawRect dst, bool flipX,
                                 bool flipY, DrawColor color) {
    if (canvas != nullptr) {
        const RasterImage *image = FindImage(texture);
        if (image == nullptr)
            return false;
        // Whole pixels, both edges rounded, as SDL is given them below.
        const float x0 = std::round(dst.x), y0 = std::round(dst.y);
        // Rounding edges rather than the width keeps neighbours joined: x 10.4 and width 20.3 give
        // edges 10 and 31, so the width is 21, and a neighbour starting at 30.7 begins at 31 too.
        dst.width = std::round(dst.x + dst.width) - x0;
        dst.height = std::round(dst.y + dst.height) - y0;
        return DrawResampled(texture, *image, RequestOf(src, dst, 0.0, flipX, flipY),
                             x0 + dst.width * 0.5f, y0 + dst.height * 0.5f, color);
    }
    return CopyTinted(texture, src, color, [&](SDL_Renderer *r, SDL_Texture *t, const SDL_Rect &s) {
        // Whole pixels: the software renderer then copies rows without resampling when the
        // size matches, several times faster; at 1280x720 nothing is lost.
        const int x0 = static_cast<int>(std::lround(dst.x));
        const int y0 = static_cast<int>(std::lround(dst.y));
        const SDL_Rect d{x0, y0, static_cast<int>(std::lround(dst.x + dst.width)) - x0,
                         static_cast<int>(std::lround(dst.y + dst.height)) - y0};
        const SDL_RendererFlip flip = Flip(flipX, flipY);
        return flip == SDL_FLIP_NONE ? SDL_RenderCopy(r, t, &s, &d)
                                     : SDL_RenderCopyEx(r, t, &s, &d, 0.0, nullptr, flip);
    });
}

bool RenderDevice::DrawTurnedRectangle(TextureId texture, DrawRect src, DrawRect dst,
                                       double degrees, bool flipX, bool flipY, DrawColor color) {
    if (canvas != nullptr) {
        const RasterImage *image = FindImage(texture);
        if (image == nullptr)
            return false;
        // Position and size are not rounded to edges here as in DrawRectangle. The centre is
        // passed on exactly, so the image turns about the same point at each angle.
        return DrawResampled(texture, *image, RequestOf(src, dst, degrees, flipX, flipY),
                             dst.x + dst.width * 0.5f, dst.y + dst.height * 0.5f, color);
    }
    return CopyTinted(texture, src, color, [&](SDL_Renderer *r, SDL_Texture *t, const SDL_Rect &s) {
        const SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
        return SDL_RenderCopyExF(r, t, &s, &d, degrees, nullptr, Flip(flipX, flipY));
    });
}

// Must run before anything else is drawn through SDL for this frame, because the copy covers the
// whole canvas area and would hide it.
void RenderDevice::FinishDrawing() {
    if (!canvasPending)
        return;
    canvasPending = false;
    SDL_Renderer *r = Current();
    if (r == nullptr || canvasTexture == nullptr || windowCanvas == nullptr)
        return;
    SDL_UpdateTexture(canvasTexture, nullptr, windowCanvas->pixels, windowCanvas->pitch);
    SDL_RenderCopy(r, canvasTexture, nullptr, nullptr);
}

bool RenderDevice::ReadPixels(int &width, int &height, std::vector<uint8_t> &rgba,
                              std::string &error) {
    // Without this, a window's canvas not yet handed over would be missing from the pixels read
    // below.
    FinishDrawing();
    SDL_Renderer *r = Current();
    if (r == nullptr) {
        error = "no renderer";
        return false;
    }
    if (SDL_GetRendererOutputSize(r, &width, &height) != 0 || width <= 0 || height <= 0) {
        error = "the renderer has no output";
        return false;
    }
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Read the whole output, whatever logical size and viewport are set.
    SDL_Rect viewport;
    SDL_RenderGetViewport(r, &viewport);
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    // The logical size is switched off first, since it controls scale and viewport; the read then
    // covers the output in real pixels, bars included.
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetScale(r, 1.0f, 1.0f);
    SDL_RenderSetViewport(r, nullptr);
    const int ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
    // Setting a logical size makes SDL work out scale and viewport again, so the saved values are
    // put back only when there was none.
    if (lw > 0 && lh > 0) {
        SDL_RenderSetLogicalSize(r, lw, lh);
    } else {
        SDL_RenderSetScale(r, sx, sy);
        SDL_RenderSetViewport(r, &viewport);
    }
    // Checked only after the renderer's state is restored, so a failed read does not disturb later
    // drawing.
    if (ok != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Engine::Platform
