#include "engine/platform/RenderDevice.h"

#include "engine/platform/PlatformLog.h"
#include "engine/platform/SdlContext.h"

#include <SDL.h>

#include <algorithm>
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

// The pixel loop of a turned copy: for each covered pixel of the target, the texel under its
// centre (nearest), tinted and blended over it as SDL's blend mode does.
template <bool Tinted>
void BlendTurnedSpans(SDL_Surface *target, const uint8_t *texels, int texPitch, const SDL_Rect &s,
                      DrawRect dst, double degrees, bool flipX, bool flipY, DrawColor tint) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double cosA = std::cos(radians), sinA = std::sin(radians);
    const double w = dst.width, h = dst.height;
    const double cx = dst.x + w * 0.5, cy = dst.y + h * 0.5;
    // The turned rectangle's corners bound the rows to visit.
    double minY = cy, maxY = cy;
    for (int corner = 0; corner < 4; ++corner) {
        const double lx = (corner & 1 ? 0.5 : -0.5) * w, ly = (corner & 2 ? 0.5 : -0.5) * h;
        const double y = cy + lx * sinA + ly * cosA;
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(target->h - 1, static_cast<int>(std::ceil(maxY)));
    // Texels per target pixel along the target's x, in 16.16 fixed point.
    const double texPerU = s.w / w, texPerV = s.h / h;
    const int64_t du = std::llround(cosA * texPerU * 65536.0) * (flipX ? -1 : 1);
    const int64_t dv = std::llround(-sinA * texPerV * 65536.0) * (flipY ? -1 : 1);
    const int maxU = s.w - 1, maxV = s.h - 1;
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5 - cy;
        // u(px) = cos * px + bu and v(px) = -sin * px + bv, px the pixel centre's x from cx.
        const double bu = py * sinA + w * 0.5, bv = py * cosA + h * 0.5;
        double lo = -1e30, hi = 1e30;
        auto within = [&lo, &hi](double slope, double base, double size) {
            if (std::fabs(slope) < 1e-12) {
                if (base < 0.0 || base >= size)
                    hi = lo - 1.0;
                return;
            }
            double a = (0.0 - base) / slope, b = (size - base) / slope;
            if (a > b)
                std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        within(cosA, bu, w);
        within(-sinA, bv, h);
        if (lo > hi)
            continue;
        const int x0 = std::max(0, static_cast<int>(std::ceil(cx + lo - 0.5)));
        const int x1 = std::min(target->w - 1, static_cast<int>(std::floor(cx + hi - 0.5)));
        if (x0 > x1)
            continue;
        const double px = x0 + 0.5 - cx;
        const double u = (cosA * px + bu) * texPerU, v = (-sinA * px + bv) * texPerV;
        int64_t fu = std::llround((flipX ? s.w - u : u) * 65536.0);
        int64_t fv = std::llround((flipY ? s.h - v : v) * 65536.0);
        uint8_t *out = static_cast<uint8_t *>(target->pixels) +
                       static_cast<ptrdiff_t>(y) * target->pitch + static_cast<ptrdiff_t>(x0) * 4;
        for (int x = x0; x <= x1; ++x, out += 4, fu += du, fv += dv) {
            const int tu = std::clamp(static_cast<int>(fu >> 16), 0, maxU);
            const int tv = std::clamp(static_cast<int>(fv >> 16), 0, maxV);
            const uint8_t *texel = texels + static_cast<ptrdiff_t>(s.y + tv) * texPitch +
                                   static_cast<ptrdiff_t>(s.x + tu) * 4;
            unsigned a = texel[3];
            unsigned r = texel[0], g = texel[1], b = texel[2];
            if constexpr (Tinted) {
                a = a * tint.a / 255;
                r = r * tint.r / 255;
                g = g * tint.g / 255;
                b = b * tint.b / 255;
            }
            if (a == 0)
                continue;
            if (a == 255) {
                out[0] = static_cast<uint8_t>(r);
                out[1] = static_cast<uint8_t>(g);
                out[2] = static_cast<uint8_t>(b);
                out[3] = 255;
                continue;
            }
            const unsigned keep = 255 - a;
            out[0] = static_cast<uint8_t>((r * a + out[0] * keep) / 255);
            out[1] = static_cast<uint8_t>((g * a + out[1] * keep) / 255);
            out[2] = static_cast<uint8_t>((b * a + out[2] * keep) / 255);
            out[3] = static_cast<uint8_t>(a + out[3] * keep / 255);
        }
    }
}

// SDL's software renderer makes a whole new turned surface for every turned copy, about 20
// times the cost of an upright one. Our own software renderer's canvas is drawn into
// directly instead, when nothing (a target, a clip, a scale) stands in between. False leaves
// the copy to SDL.
bool SoftwareTurnedCopy(SDL_Renderer *r, SDL_Texture *t, const SDL_Rect &s, DrawRect dst,
                        double degrees, bool flipX, bool flipY, DrawColor color) {
    if (r != own || ownSurface == nullptr || SDL_GetRenderTarget(r) != nullptr ||
        SDL_RenderIsClipEnabled(r))
        return false;
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(r, &scaleX, &scaleY);
    SDL_Rect viewport;
    SDL_RenderGetViewport(r, &viewport);
    if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0 ||
        viewport.w != ownSurface->w || viewport.h != ownSurface->h)
        return false;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_QueryTexture(t, &format, &access, &tw, &th) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureBlendMode(t, &mode) != 0 ||
        mode != SDL_BLENDMODE_BLEND)
        return false;
    if (s.x < 0 || s.y < 0 || s.w <= 0 || s.h <= 0 || s.x + s.w > tw || s.y + s.h > th)
        return false;
    if (!(dst.width > 0.0f && dst.height > 0.0f))
        return true;
    // What SDL has queued lands first, so that the order of draws stays.
    SDL_RenderFlush(r);
    void *texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &texels, &pitch) != 0)
        return false;
    const bool tinted = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
    if (tinted) {
        BlendTurnedSpans<true>(ownSurface, static_cast<const uint8_t *>(texels), pitch, s, dst,
                               degrees, flipX, flipY, color);
    } else {
        BlendTurnedSpans<false>(ownSurface, static_cast<const uint8_t *>(texels), pitch, s, dst,
                                degrees, flipX, flipY, color);
    }
    SDL_UnlockTexture(t);
    return true;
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
    // Our own software renderer's textures are streaming ones: their pixels can then be read
    // in place by the turned copy below.
    const int access = r == own ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture *t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, access, width, height);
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
    SDL_Renderer *renderer = Current();
    SDL_Texture *sheet = Find(texture);
    if (renderer != nullptr && sheet != nullptr &&
        SoftwareTurnedCopy(renderer, sheet, Whole(src), dst, degrees, flipX, flipY, color))
        return true;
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
