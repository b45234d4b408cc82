/*
 * Turns image files or bytes into pixels: the file and vector overloads both end in the pointer
 * overload, which alone calls the platform decoder, counts the attempt and logs its warnings.
 */
#include "engine/render/ImageDecoder.h"

#include "engine/core/Files.h"
#include "engine/log/Log.h"

#include <atomic>

namespace Engine {

namespace {
// Relaxed order is enough, as the count guards no other data.
std::atomic<uint64_t> decodes{0};
} // namespace

uint64_t ImageDecodeCount() {
    return decodes.load(std::memory_order_relaxed);
}

std::optional<ImagePixels> DecodeImageBytes(const uint8_t *bytes, size_t size,
                                            const std::string &name, std::string *error,
                                            ImageBox box) {
    // Counted before the outcome is known: a failed decode adds one, a file that cannot be read
    // adds none.
    decodes.fetch_add(1, std::memory_order_relaxed);
    ImagePixels pixels;
    std::string why;
    const bool decoded = Platform::DecodeImage(bytes, size, pixels, why, box);
    // Logged ahead of the failure check, so a failed decode's warnings are reported too.
    for (const std::string &warning : pixels.warnings) {
        Log::Warning("Image " + name + ": " + warning);
    }
    pixels.warnings.clear();
    if (!decoded) {
        if (error)
            *error = "Cannot decode image " + name + ": " + why;
        return std::nullopt;
    }
    return pixels;
}

std::optional<ImagePixels> DecodeImageBytes(const std::vector<uint8_t> &bytes,
                                            const std::string &name, std::string *error,
                                            ImageBox box) {
    return DecodeImageBytes(bytes.data(), bytes.size(), name, error, box);
}

std::optional<ImagePixels> DecodeImageFile(const std::string &path, std::string *error,
                                           ImageBox box) {
    std::string why;
    auto bytes = ReadFileBytes(path, &why);
    if (!bytes) {
        // With a null error the caller learns of the failure only from the empty result.
        if (error)
            *error = "Cannot load image: " + why;
        return std::nullopt;
    }
    return DecodeImageBytes(*bytes, path, error, box);
}

} // namespace Engine
