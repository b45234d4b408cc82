#include "engine/platform/Image.h"

#include "engine/platform/ImageLimits.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace Engine::Platform {
namespace {

void InitImage() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

} // namespace

bool DecodeImage(const uint8_t *bytes, size_t size, ImagePixels &out, std::string &error) {
    InitImage();
    // Test hook: stands for a decoder that never finishes, so that the tests can show that
    // SIGTERM still ends the game.
    static const bool stall = std::getenv("MB_TEST_STALL_IMAGE_DECODE") != nullptr;
    if (stall) {
        std::fputs("image decoding stalls here (test hook)\n", stderr);
        std::fflush(stderr);
    }
    while (stall) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (bytes == nullptr || size == 0) {
        error = "empty image data";
        return false;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        error = "image data too large";
        return false;
    }
    // The decoders trust what a file says about itself; a lying chunk length once kept one
    // busy for ever. Only files whose structure and size check out reach them.
    ImageHeader header;
    if (!CheckImageHeader(bytes, size, header, error)) {
        return false;
    }
    // SDL keeps its error text per thread, so decoders on several threads do not mix them.
    // Only the decoder of the kind the header names sees the file: asked for a type, SDL_image
    // falls back to guessing among all its decoders (SVG, TGA, ...) when that one declines.
    SDL_RWops *rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_Surface *loaded = nullptr;
    if (rw != nullptr) {
        loaded = header.kind == ImageKind::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    }
    if (loaded == nullptr) {
        error = std::string("not a readable PNG or JPEG image (") + IMG_GetError() + ")";
        return false;
    }
    // A PNG with alpha comes out of the decoder in our byte order already: no second copy.
    SDL_Surface *converted = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    if (converted == nullptr) {
        error = SDL_GetError();
        return false;
    }
    if (static_cast<uint32_t>(converted->w) != header.width ||
        static_cast<uint32_t>(converted->h) != header.height) {
        SDL_FreeSurface(converted);
        error = "the decoded image does not have the size its header gives";
        return false;
    }
    out.width = converted->w;
    out.height = converted->h;
    const size_t rowBytes = static_cast<size_t>(out.width) * 4;
    SDL_LockSurface(converted);
    const auto *pixels = static_cast<const uint8_t *>(converted->pixels);
    if (static_cast<size_t>(converted->pitch) == rowBytes) {
        // One copy, without clearing the buffer first (a sheet is tens of megabytes).
        out.rgba.assign(pixels, pixels + rowBytes * static_cast<size_t>(out.height));
    } else {
        out.rgba.resize(rowBytes * static_cast<size_t>(out.height));
        for (int y = 0; y < out.height; ++y) {
            std::memcpy(out.rgba.data() + static_cast<size_t>(y) * rowBytes,
                        pixels + static_cast<size_t>(y) * static_cast<size_t>(converted->pitch),
                        rowBytes);
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool WritePng(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba,
              std::string &error) {
    InitImage();
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t *>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const int ok = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (ok != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

} // namespace Engine::Platform
