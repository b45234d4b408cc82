#include "engine/render/Texture.h"

#include "engine/core/Parallel.h"
#include "engine/core/SharedCache.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

namespace Engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

Texture::~Texture() {
    Platform::RenderDevice::DestroyTexture(device_.id);
    Platform::RenderDevice::DestroyTexture(device_.mirrored);
}

Platform::TextureId Texture::deviceTexture() const {
    using Platform::RenderDevice;
    DeviceCopy &copy = device_;
    if (RenderDevice::HasTexture(copy.id)) {
        if (copy.version != version_) {
            // Same size, new pixels: refresh in place.
            RenderDevice::UpdateTexture(copy.id, pixels_.data());
            copy.version = version_;
        }
        return copy.id;
    }
    const unsigned generation = RenderDevice::generation();
    if (!RenderDevice::hasRenderer() || copy.failedGeneration == generation)
        return Platform::kNoTexture;
    std::string error;
    copy.id = RenderDevice::CreateTexture(width_, height_, pixels_.data(), error);
    copy.version = version_;
    if (copy.id == Platform::kNoTexture) {
        copy.failedGeneration = generation;
        Log::Error("Cannot make a renderer texture of " + name_ + " (" + std::to_string(width_) +
                   "x" + std::to_string(height_) + "): " + error);
    }
    return copy.id;
}

Platform::TextureId Texture::mirroredDeviceTexture() const {
    using Platform::RenderDevice;
    if (deviceTexture() == Platform::kNoTexture)
        return Platform::kNoTexture;
    DeviceCopy &copy = device_;
    const bool have = RenderDevice::HasTexture(copy.mirrored);
    if (have && copy.mirroredVersion == version_)
        return copy.mirrored;
    std::vector<uint8_t> flipped(pixels_.size());
    const size_t w = static_cast<size_t>(width_);
    for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
        const size_t row = y * w * 4;
        for (size_t x = 0; x < w; ++x)
            std::memcpy(&flipped[row + (w - 1 - x) * 4], &pixels_[row + x * 4], 4);
    }
    if (have) {
        RenderDevice::UpdateTexture(copy.mirrored, flipped.data());
    } else {
        std::string error;
        copy.mirrored = RenderDevice::CreateTexture(width_, height_, flipped.data(), error);
        if (copy.mirrored == Platform::kNoTexture)
            return Platform::kNoTexture;
    }
    copy.mirroredVersion = version_;
    return copy.mirrored;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba,
                                         std::string name) {
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_shared<Texture>(width, height, std::move(rgba), std::move(name));
}

std::shared_ptr<Texture> Texture::FromPixels(ImagePixels pixels, std::string name) {
    return Create(pixels.width, pixels.height, std::move(pixels.rgba), std::move(name));
}

std::shared_ptr<Texture> Texture::LoadFromMemory(const std::vector<uint8_t> &bytes,
                                                 std::string name) {
    std::string error;
    auto pixels = DecodeImageBytes(bytes, name, &error);
    if (!pixels) {
        Log::Error(error);
        return nullptr;
    }
    return FromPixels(std::move(*pixels), std::move(name));
}

std::shared_ptr<Texture> Texture::Load(const std::string &path) {
    std::string error;
    auto pixels = DecodeImageFile(path, &error);
    if (!pixels) {
        Log::Error(error);
        return nullptr;
    }
    return FromPixels(std::move(*pixels), path);
}

namespace {
SharedCache<Texture> &SharedTextures() {
    static SharedCache<Texture> cache;
    return cache;
}
} // namespace

std::shared_ptr<Texture> Texture::LoadShared(const std::string &path) {
    return SharedTextures().Get(path, [&path] { return Load(path); });
}

std::vector<std::shared_ptr<Texture>>
Texture::PreloadShared(const std::vector<std::string> &paths) {
    SharedCache<Texture> &cache = SharedTextures();
    std::vector<std::shared_ptr<Texture>> out(paths.size());
    // Each file once, biggest first: the largest sheet is the longest decode.
    std::map<std::string, std::size_t> firstIndex;
    std::vector<std::pair<std::uintmax_t, std::size_t>> todo;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!firstIndex.emplace(paths[i], i).second)
            continue;
        out[i] = cache.Find(paths[i]);
        if (!out[i]) {
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(paths[i], ec);
            todo.emplace_back(ec ? 0 : size, i);
        }
    }
    std::sort(todo.begin(), todo.end(), std::greater<>());
    std::vector<std::optional<ImagePixels>> decoded(todo.size());
    ParallelFor(todo.size(), [&](std::size_t k) {
        decoded[k] = DecodeImageFile(paths[todo[k].second], nullptr);
    });
    for (std::size_t k = 0; k < todo.size(); ++k) {
        if (!decoded[k])
            continue;
        const std::string &path = paths[todo[k].second];
        out[todo[k].second] =
            cache.Get(path, [&] { return FromPixels(std::move(*decoded[k]), path); });
        decoded[k].reset();
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (const std::size_t first = firstIndex[paths[i]]; first != i)
            out[i] = out[first];
    }
    return out;
}

void Texture::BeginKeepingShared() {
    SharedTextures().BeginKeeping();
}

void Texture::ReleasePreviouslyKept() {
    SharedTextures().ReleasePrevious();
}

void Texture::StopKeepingShared() {
    SharedTextures().StopKeeping();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear();
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t *p =
        pixels_.data() + (row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    pixels_ = std::move(rgba);
    ++version_;
}

} // namespace Engine
