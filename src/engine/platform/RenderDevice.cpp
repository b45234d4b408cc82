#include "engine/platform/RenderDevice.h"

#include "engine/platform/PlatformLog.h"
#include "engine/platform/SdlContext.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace Engine::Platform {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_Renderer *attached = nullptr;
SDL_Renderer *own = nullptr;
SDL_Surface *ownSurface = nullptr;
unsigned gen = 1;
TextureId nextId = 1;
std::unordered_map<TextureId, SDL_Texture *> textures;

SDL_Renderer *Current() {
    return attached != nullptr ? attached : own;
}

// The renderer owns its textures and frees them with itself; only the table is dropped.
void ForgetTextures() {
    textures.clear();
    ++gen;
}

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
    SetTint(t, DrawColor{});
    return ok == 0;
}

} // namespace

SDL_Renderer *DeviceRenderer() {
    return Current();
}

void AttachRenderer(SDL_Renderer *renderer) {
    DropOwn();
    attached = renderer;
    ForgetTextures();
}

void RenderDevice::AttachPlatformRenderer() {
    if (SDL_Renderer *r = Platform::Renderer())
        AttachRenderer(r);
}

void RenderDevice::Detach() {
    attached = nullptr;
    DropOwn();
    ForgetTextures();
}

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

bool RenderDevice::UpdateTexture(TextureId id, const uint8_t *rgba) {
    SDL_Texture *t = Find(id);
    if (t == nullptr || rgba == nullptr)
        return false;
    int w = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr) != 0)
        return false;
    return SDL_UpdateTexture(t, nullptr, rgba, w * 4) == 0;
}

bool RenderDevice::HasTexture(TextureId id) {
    return Find(id) != nullptr;
}

void RenderDevice::DestroyTexture(TextureId id) {
    auto it = textures.find(id);
    if (it == textures.end())
        return;
    SDL_DestroyTexture(it->second);
    textures.erase(it);
}

size_t RenderDevice::textureCount() {
    return textures.size();
}

void RenderDevice::Clear(DrawColor c) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return;
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
}

bool RenderDevice::DrawTriangles(TextureId texture, const DrawVertex *vertices, int vertexCount,
                                 const int *indices, int indexCount) {
    SDL_Renderer *r = Current();
    if (r == nullptr || vertexCount <= 0)
        return false;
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
    return CopyTinted(texture, src, color, [&](SDL_Renderer *r, SDL_Texture *t, const SDL_Rect &s) {
        const SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
        return SDL_RenderCopyExF(r, t, &s, &d, degrees, nullptr, Flip(flipX, flipY));
    });
}

bool RenderDevice::ReadPixels(int &width, int &height, std::vector<uint8_t> &rgba,
                              std::string &error) {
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
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetScale(r, 1.0f, 1.0f);
    SDL_RenderSetViewport(r, nullptr);
    const int ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
    if (lw > 0 && lh > 0) {
        SDL_RenderSetLogicalSize(r, lw, lh);
    } else {
        SDL_RenderSetScale(r, sx, sy);
        SDL_RenderSetViewport(r, &viewport);
    }
    if (ok != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Engine::Platform
