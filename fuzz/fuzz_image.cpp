// Fuzz target: the one image decoding entry point every texture load goes through, with its
// structure and size limits.
#include "engine/platform/Image.h"
#include "engine/platform/ImageLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Engine::Platform::ImagePixels pixels;
    std::string error;
    if (Engine::Platform::DecodeImage(data, size, pixels, error)) {
        if (pixels.width <= 0 || pixels.height <= 0 ||
            static_cast<uint64_t>(pixels.width) > Engine::Platform::kMaxImageSide ||
            static_cast<uint64_t>(pixels.height) > Engine::Platform::kMaxImageSide ||
            pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
            __builtin_trap();
        }
    }
    return 0;
}
