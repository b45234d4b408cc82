#include "engine/platform/Image.h"

#include "engine/platform/ImageCodecs.h"
#include "engine/platform/ImageLimits.h"
#include "engine/platform/Signals.h"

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

void DecodedSize(uint32_t width, uint32_t height, ImageBox box, uint32_t &outWidth,
                 uint32_t &outHeight) {
    const uint32_t factor = RowScaler::FactorFor(width, height, box.maxWidth, box.maxHeight);
    outWidth = (width + factor - 1) / factor;
    outHeight = (height + factor - 1) / factor;
}

bool DecodeImage(const uint8_t *bytes, size_t size, ImagePixels &out, std::string &error,
                 ImageBox box) {
    // Test hook: stands for a decode that takes very long (a huge image), so that the tests
    // can show that SIGTERM still ends the game cleanly and at once.
    static const bool stall = std::getenv("MB_TEST_STALL_IMAGE_DECODE") != nullptr;
    if (stall) {
        std::fputs("image decoding stalls here (test hook)\n", stderr);
        std::fflush(stderr);
        while (TerminationSignal() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Asked to quit: no decode is begun, and a long one stops between rows, so that the main
    // loop gets to save and quit.
    if (TerminationSignal() != 0) {
        error = kQuittingText;
        return false;
    }
    if (bytes == nullptr || size == 0) {
        error = "empty image data";
        return false;
    }
    // The decoders trust what a file says about itself; a lying chunk length once kept one
    // busy for ever. Only files whose structure and size check out reach them.
    ImageHeader header;
    if (!CheckImageHeader(bytes, size, header, error)) {
        return false;
    }
    out = ImagePixels{};
    const bool ok = header.kind == ImageKind::Png
                        ? DecodePng(bytes, size, box.maxWidth, box.maxHeight, out, error)
                        : DecodeJpeg(bytes, size, box.maxWidth, box.maxHeight, out, error);
    if (!ok) {
        return false;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    DecodedSize(header.width, header.height, box, width, height);
    if (static_cast<uint32_t>(out.width) != width || static_cast<uint32_t>(out.height) != height) {
        out = ImagePixels{};
        error = "the decoded image does not have the size its header gives";
        return false;
    }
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
