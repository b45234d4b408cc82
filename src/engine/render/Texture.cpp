#include "engine/render/Texture.h"

#include "engine/log/Log.h"
#include "engine/platform/RenderDevice.h"

#include <map>
#include <mutex>

namespace Engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

Texture::~Texture() {
    Platform::RenderDevice::ReleaseTexture(device_);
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

std::shared_ptr<Texture> Texture::LoadShared(const std::string &path) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<Texture>> cache;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.find(path); it != cache.end()) {
        if (auto alive = it->second.lock())
            return alive;
    }
    auto loaded = Load(path);
    if (loaded)
        cache[path] = loaded;
    return loaded;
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
