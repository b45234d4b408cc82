#include "engine/platform/RenderDevice.h"

#include "engine/app/Screen.h"
#include "engine/log/Log.h"
#include "engine/platform/SdlContext.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace Engine::Platform {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

SDL_Renderer *attached = nullptr;
SDL_Renderer *own = nullptr;
SDL_Surface *ownSurface = nullptr;
unsigned gen = 1;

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

SDL_Renderer *Current() {
    return attached != nullptr ? attached : own;
}

SDL_Texture *Upload(const Texture &texture) {
    SDL_Renderer *r = Current();
    Texture::DeviceCopy &copy = texture.deviceCopy();
    if (copy.generation != gen)
        copy.mirrored = nullptr; // went with the old renderer
    if (copy.handle != nullptr && copy.generation == gen && copy.version == texture.version()) {
        return static_cast<SDL_Texture *>(copy.handle);
    }
    if (copy.handle != nullptr && copy.generation == gen) {
        // Same size, new pixels: refresh in place.
        auto *existing = static_cast<SDL_Texture *>(copy.handle);
        SDL_UpdateTexture(existing, nullptr, texture.pixels().data(), texture.width() * 4);
        copy.version = texture.version();
        return existing;
    }
    SDL_Texture *t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       texture.width(), texture.height());
    if (t == nullptr) {
        // Remember the failure so it is logged once, not every frame.
        if (copy.generation != gen) {
            Log::Error("Cannot make a renderer texture of " + texture.name() + " (" +
                       std::to_string(texture.width()) + "x" + std::to_string(texture.height()) +
                       "): " + SDL_GetError());
        }
        copy.handle = nullptr;
        copy.generation = gen;
        copy.version = 0;
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, texture.pixels().data(), texture.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    copy.handle = t;
    copy.generation = gen;
    copy.version = texture.version();
    return t;
}

SDL_Texture *UploadMirrored(const Texture &texture) {
    Texture::DeviceCopy &copy = texture.deviceCopy();
    if (Upload(texture) == nullptr)
        return nullptr;
    if (copy.mirrored != nullptr && copy.mirroredVersion == texture.version()) {
        return static_cast<SDL_Texture *>(copy.mirrored);
    }
    const int w = texture.width();
    const int h = texture.height();
    std::vector<uint8_t> flipped(texture.pixels().size());
    const auto &src = texture.pixels();
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            std::memcpy(&flipped[row + static_cast<size_t>(w - 1 - x) * 4],
                        &src[row + static_cast<size_t>(x) * 4], 4);
        }
    }
    if (copy.mirrored == nullptr) {
        SDL_Texture *t =
            SDL_CreateTexture(Current(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (t == nullptr)
            return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        copy.mirrored = t;
    }
    SDL_UpdateTexture(static_cast<SDL_Texture *>(copy.mirrored), nullptr, flipped.data(), w * 4);
    copy.mirroredVersion = texture.version();
    return static_cast<SDL_Texture *>(copy.mirrored);
}

} // namespace

void RenderDevice::Attach(SDL_Renderer *renderer) {
    DropOwn();
    attached = renderer;
    ++gen;
}

void RenderDevice::AttachPlatformRenderer() {
    if (SDL_Renderer *r = Platform::Renderer())
        Attach(r);
}

void RenderDevice::Detach() {
    attached = nullptr;
    DropOwn();
    ++gen;
}

bool RenderDevice::EnsureRenderer() {
    if (Current() != nullptr)
        return true;
    ownSurface = SDL_CreateRGBSurfaceWithFormat(0, Screen::kLogicalWidth, Screen::kLogicalHeight,
                                                32, SDL_PIXELFORMAT_RGBA32);
    if (ownSurface == nullptr)
        return false;
    own = SDL_CreateSoftwareRenderer(ownSurface);
    if (own == nullptr) {
        Log::Error(std::string("Cannot make a software renderer: ") + SDL_GetError());
        DropOwn();
        return false;
    }
    ++gen;
    return true;
}

bool RenderDevice::hasRenderer() {
    return Current() != nullptr;
}
SDL_Renderer *RenderDevice::renderer() {
    return Current();
}
unsigned RenderDevice::generation() {
    return gen;
}

void RenderDevice::Clear(Color c) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return;
    auto byte = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(r, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(r);
}

bool RenderDevice::DrawTriangles(const Texture *texture, const DrawVertex *vertices,
                                 int vertexCount, const int *indices, int indexCount) {
    SDL_Renderer *r = Current();
    if (r == nullptr || vertexCount <= 0)
        return false;
    SDL_Texture *t = nullptr;
    if (texture != nullptr) {
        t = Upload(*texture);
        if (t == nullptr)
            return false;
    }
    return SDL_RenderGeometry(r, t, reinterpret_cast<const SDL_Vertex *>(vertices), vertexCount,
                              indices, indexCount) == 0;
}

bool RenderDevice::DrawRect(const Texture &texture, Rect src, Rect dst, bool flipX, bool flipY,
                            Color color) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return false;
    SDL_Texture *t = nullptr;
    if (flipX && !flipY) {
        t = UploadMirrored(texture);
        src.x = static_cast<float>(texture.width()) - src.x - src.width;
        flipX = false;
    } else {
        t = Upload(texture);
    }
    if (t == nullptr)
        return false;
    auto byte = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); };
    SDL_SetTextureColorMod(t, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(t, byte(color.a));
    const SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                     static_cast<int>(std::lround(src.width)),
                     static_cast<int>(std::lround(src.height))};
    // Whole pixels: the software renderer then copies rows without resampling when the
    // size matches, several times faster; at 1280x720 nothing is lost.
    const int x0 = static_cast<int>(std::lround(dst.x));
    const int y0 = static_cast<int>(std::lround(dst.y));
    const SDL_Rect d{x0, y0, static_cast<int>(std::lround(dst.x + dst.width)) - x0,
                     static_cast<int>(std::lround(dst.y + dst.height)) - y0};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    const int ok = flip == 0 ? SDL_RenderCopy(r, t, &s, &d)
                             : SDL_RenderCopyEx(r, t, &s, &d, 0.0, nullptr,
                                                static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return ok == 0;
}

bool RenderDevice::DrawTurnedRect(const Texture &texture, Rect src, Rect dst, double degrees,
                                  bool flipX, bool flipY, Color color) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return false;
    SDL_Texture *t = Upload(texture);
    if (t == nullptr)
        return false;
    auto byte = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); };
    SDL_SetTextureColorMod(t, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(t, byte(color.a));
    const SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                     static_cast<int>(std::lround(src.width)),
                     static_cast<int>(std::lround(src.height))};
    const SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    const int ok =
        SDL_RenderCopyExF(r, t, &s, &d, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    return ok == 0;
}

bool RenderDevice::ReadPixels(int &width, int &height, std::vector<uint8_t> &rgba) {
    SDL_Renderer *r = Current();
    if (r == nullptr)
        return false;
    if (SDL_GetRendererOutputSize(r, &width, &height) != 0 || width <= 0 || height <= 0) {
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
        Log::Error(std::string("Cannot read the frame back: ") + SDL_GetError());
        return false;
    }
    return true;
}

void RenderDevice::ReleaseTexture(Texture::DeviceCopy &copy) {
    if (copy.generation == gen && Current() != nullptr) {
        if (copy.handle != nullptr)
            SDL_DestroyTexture(static_cast<SDL_Texture *>(copy.handle));
        if (copy.mirrored != nullptr)
            SDL_DestroyTexture(static_cast<SDL_Texture *>(copy.mirrored));
    }
    copy.handle = nullptr;
    copy.mirrored = nullptr;
}

} // namespace Engine::Platform
