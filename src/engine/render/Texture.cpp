#include "engine/render/Texture.h"

#include "engine/core/Parallel.h"
#include "engine/core/SharedCache.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace Engine {

namespace {
// The pixels of an image file: from its background decode when one began (waiting for it),
// else decoded here; nothing when the file does not decode (error says why).
std::optional<ImagePixels> DecodeFileOrTakeBackground(const std::string &path, std::string *error);
// Nobody will take the background decode of path.
void ForgetBackgroundDecode(const std::string &path);
} // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

Texture::Texture(Undecoded, int width, int height, std::string path)
    : width_(width), height_(height), name_(path), file_(std::move(path)), released_(true),
      undecoded_(true) {}

Texture::~Texture() {
    if (undecoded_)
        ForgetBackgroundDecode(file_);
    Platform::RenderDevice::DestroyTexture(device_.id);
    Platform::RenderDevice::DestroyTexture(device_.mirrored);
}

Platform::TextureId Texture::Upload() const {
    using Platform::RenderDevice;
    DeviceCopy &copy = device_;
    if (RenderDevice::HasTexture(copy.id)) {
        if (copy.version != version_) {
            // Same size, new pixels: refresh in place.
            RenderDevice::UpdateTexture(copy.id, pixels().data());
            copy.version = version_;
        }
        return copy.id;
    }
    const unsigned generation = RenderDevice::generation();
    if (!RenderDevice::hasRenderer() || copy.failedGeneration == generation)
        return Platform::kNoTexture;
    std::string error;
    copy.id = RenderDevice::CreateTexture(width_, height_, pixels().data(), error);
    copy.version = version_;
    if (copy.id == Platform::kNoTexture) {
        copy.failedGeneration = generation;
        Log::Error("Cannot make a renderer texture of " + name_ + " (" + std::to_string(width_) +
                   "x" + std::to_string(height_) + "): " + error);
    }
    return copy.id;
}

Platform::TextureId Texture::deviceTexture() const {
    const Platform::TextureId id = Upload();
    ReleaseIfReloadable();
    return id;
}

const std::vector<uint8_t> &Texture::pixels() const {
    if (released_)
        Reload();
    return pixels_;
}

void Texture::Reload() const {
    std::string error;
    auto decoded =
        undecoded_ ? DecodeFileOrTakeBackground(file_, &error) : DecodeImageFile(file_, &error);
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (decoded && decoded->width == width_ && decoded->height == height_) {
        pixels_ = std::move(decoded->rgba);
    } else if (undecoded_) {
        Log::Error(decoded ? "Cannot decode image " + name_ + ": the file changed its size"
                           : error);
        pixels_.assign(size, 0);
    } else {
        Log::Error("The pixels of " + name_ + " cannot be read again: " +
                   (decoded ? std::string("the file changed its size") : error));
        pixels_.assign(size, 0);
    }
    released_ = false;
    undecoded_ = false;
}

void Texture::ReleaseIfReloadable() const {
    if (released_ || file_.empty() || !Platform::RenderDevice::HasTexture(device_.id) ||
        device_.version != version_)
        return;
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

Platform::TextureId Texture::mirroredDeviceTexture() const {
    using Platform::RenderDevice;
    if (Upload() == Platform::kNoTexture)
        return Platform::kNoTexture;
    DeviceCopy &copy = device_;
    const bool have = RenderDevice::HasTexture(copy.mirrored);
    if (have && copy.mirroredVersion == version_) {
        ReleaseIfReloadable();
        return copy.mirrored;
    }
    const std::vector<uint8_t> &source = pixels();
    std::vector<uint8_t> flipped(source.size());
    const size_t w = static_cast<size_t>(width_);
    for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
        const size_t row = y * w * 4;
        for (size_t x = 0; x < w; ++x)
            std::memcpy(&flipped[row + (w - 1 - x) * 4], &source[row + x * 4], 4);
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
    ReleaseIfReloadable();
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

std::shared_ptr<Texture> Texture::FromFile(ImagePixels pixels, const std::string &path) {
    auto texture = FromPixels(std::move(pixels), path);
    if (texture)
        texture->file_ = path;
    return texture;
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
    return FromFile(std::move(*pixels), path);
}

namespace {
// Decodes started by PreloadSharedInBackground: the pixels of each path, once its decode is
// done, until a load on the main thread takes them.
class BackgroundDecodes final {
public:
    static BackgroundDecodes &Get() {
        static BackgroundDecodes decodes;
        return decodes;
    }

    // Files (with their sizes) not asked for yet are decoded, largest first.
    void Start(std::vector<std::pair<std::uintmax_t, std::string>> files) {
        std::erase_if(files, [this](const auto &file) { return !Register(file.second); });
        std::sort(files.begin(), files.end(), std::greater<>());
        std::vector<std::string> paths;
        for (auto &file : files)
            paths.push_back(std::move(file.second));
        Run(std::move(paths));
    }

    // A file to decode later (by Run); false when it is asked for already.
    bool Register(const std::string &path) {
        std::lock_guard<std::mutex> guard(lock);
        return items.emplace(path, Item{}).second;
    }

    // Decodes the registered files in this order on worker threads.
    void Run(std::vector<std::string> paths) {
        if (paths.empty())
            return;
        std::lock_guard<std::mutex> guard(threadLock);
        // Half the cores: the scene that asked builds on the main thread meanwhile and the
        // song's clips decode beside these (more threads only slowed the whole start).
        threads.emplace_back([this, paths = std::move(paths)] {
            ParallelFor(
                paths.size(),
                [&](std::size_t k) {
                    const std::string &path = paths[k];
                    {
                        std::lock_guard<std::mutex> inner(lock);
                        auto it = items.find(path);
                        if (it == items.end() || it->second.state != State::Queued)
                            return; // a load took it over before its turn
                        it->second.state = State::Decoding;
                    }
                    std::optional<ImagePixels> pixels = DecodeImageFile(path, nullptr);
                    {
                        std::lock_guard<std::mutex> inner(lock);
                        auto it = items.find(path);
                        if (it->second.forgotten) {
                            items.erase(it);
                        } else {
                            it->second.pixels = std::move(pixels);
                            it->second.state = State::Done;
                        }
                    }
                    done.notify_all();
                },
                std::max(1u, WorkerThreadCount() / 2));
        });
    }

    // Nobody will take the pixels of path (the texture that waited for them went): they are
    // not decoded, or let go once decoded.
    void Forget(const std::string &path) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = items.find(path);
        if (it == items.end())
            return;
        if (it->second.state == State::Decoding)
            it->second.forgotten = true;
        else
            items.erase(it);
    }

    enum class Claim { None, Ours, Started };
    // What a load of path does: None (never asked for in the background) and Ours (asked
    // for, not begun yet: the caller decodes it now instead) mean decode it yourself;
    // Started means Take waits for it.
    Claim ClaimOrWait(const std::string &path) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = items.find(path);
        if (it == items.end())
            return Claim::None;
        if (it->second.state == State::Queued) {
            items.erase(it);
            return Claim::Ours;
        }
        return Claim::Started;
    }

    // For a Started path: waits for its decode; the pixels, or nothing when it did not decode
    // (the caller decodes again to report why).
    std::optional<ImagePixels> Take(const std::string &path) {
        std::unique_lock<std::mutex> guard(lock);
        auto it = items.end();
        done.wait(guard, [&] {
            it = items.find(path);
            return it == items.end() || it->second.state == State::Done;
        });
        if (it == items.end())
            return std::nullopt;
        // Moved out as a value: GCC 12 takes a moved optional for one left unset.
        if (!it->second.pixels) {
            items.erase(it);
            return std::nullopt;
        }
        ImagePixels out = std::move(*it->second.pixels);
        items.erase(it);
        return out;
    }

    // Decodes nobody took (the scene that wanted them went): their pixels go.
    void DropFinished() {
        std::map<std::string, Item> dropped;
        bool running = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = items.begin(); it != items.end();) {
                if (it->second.state == State::Done) {
                    dropped.insert(items.extract(it++));
                } else {
                    running = true;
                    ++it;
                }
            }
        }
        if (running)
            return;
        // Nothing left to decode: the threads are ending, if not ended.
        std::lock_guard<std::mutex> guard(threadLock);
        for (std::thread &t : threads)
            t.join();
        threads.clear();
    }

    ~BackgroundDecodes() {
        std::lock_guard<std::mutex> guard(threadLock);
        for (std::thread &t : threads)
            t.join();
    }

private:
    enum class State { Queued, Decoding, Done };
    struct Item {
        State state = State::Queued;
        std::optional<ImagePixels> pixels;
        bool forgotten = false;
    };

    std::mutex lock;
    std::condition_variable done;
    std::map<std::string, Item> items;
    std::mutex threadLock;
    std::vector<std::thread> threads;
};

SharedCache<Texture> &SharedTextures() {
    // The decodes first, so that they outlive the textures the cache keeps to the end.
    BackgroundDecodes::Get();
    static SharedCache<Texture> cache;
    return cache;
}

void ForgetBackgroundDecode(const std::string &path) {
    BackgroundDecodes::Get().Forget(path);
}

std::optional<ImagePixels> DecodeFileOrTakeBackground(const std::string &path, std::string *error) {
    BackgroundDecodes &background = BackgroundDecodes::Get();
    if (background.ClaimOrWait(path) == BackgroundDecodes::Claim::Started) {
        if (auto pixels = background.Take(path))
            return pixels;
    }
    return DecodeImageFile(path, error);
}

// DecodeLater scopes open now, and the files their textures wait for, in the order asked.
// Main thread only.
struct LaterDecodes {
    int scopes = 0;
    std::vector<std::string> paths;
    std::vector<std::weak_ptr<Texture>> textures;
};
LaterDecodes &Later() {
    static LaterDecodes later;
    return later;
}

// The texture of path: from a background decode when one began, else decoded here.
std::shared_ptr<Texture> MakeShared(const std::string &path) {
    std::string error;
    if (auto pixels = DecodeFileOrTakeBackground(path, &error))
        return Texture::FromFile(std::move(*pixels), path);
    Log::Error(error);
    return nullptr;
}

std::uintmax_t FileSize(const std::string &path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}
} // namespace

std::shared_ptr<Texture> Texture::LoadShared(const std::string &path) {
    return SharedTextures().Get(
        path, [&path] { return Later().scopes > 0 ? LoadLater(path) : MakeShared(path); });
}

std::shared_ptr<Texture> Texture::LoadLater(const std::string &path) {
    int width = 0;
    int height = 0;
    std::string error;
    if (!ReadImageFileSize(path, width, height, &error)) {
        Log::Error(error);
        return nullptr;
    }
    if (BackgroundDecodes::Get().Register(path))
        Later().paths.push_back(path);
    std::shared_ptr<Texture> texture(new Texture(Undecoded{}, width, height, path));
    Later().textures.push_back(texture);
    return texture;
}

Texture::DecodeLater::DecodeLater() {
    ++Later().scopes;
}

Texture::DecodeLater::~DecodeLater() {
    LaterDecodes &later = Later();
    if (--later.scopes == 0) {
        BackgroundDecodes::Get().Run(std::exchange(later.paths, {}));
        later.textures.clear();
    }
}

void Texture::DecodeLater::Finish() {
    LaterDecodes &later = Later();
    BackgroundDecodes::Get().Run(std::exchange(later.paths, {}));
    // From the last: the workers take the files from the first, this thread meets them.
    const std::vector<std::weak_ptr<Texture>> textures = std::exchange(later.textures, {});
    for (auto it = textures.rbegin(); it != textures.rend(); ++it) {
        if (auto texture = it->lock(); texture && texture->undecoded_)
            texture->Reload();
    }
}

void Texture::PreloadSharedInBackground(const std::vector<std::string> &paths) {
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    std::set<std::string> seen;
    for (const std::string &path : paths) {
        if (seen.insert(path).second && !SharedTextures().Find(path))
            files.emplace_back(FileSize(path), path);
    }
    BackgroundDecodes::Get().Start(std::move(files));
}

std::vector<std::shared_ptr<Texture>>
Texture::PreloadShared(const std::vector<std::string> &paths) {
    SharedCache<Texture> &cache = SharedTextures();
    BackgroundDecodes &background = BackgroundDecodes::Get();
    std::vector<std::shared_ptr<Texture>> out(paths.size());
    // Each file once, biggest first: the largest sheet is the longest decode. Files already
    // decoding in the background are waited for afterwards.
    std::map<std::string, std::size_t> firstIndex;
    std::vector<std::pair<std::uintmax_t, std::size_t>> todo;
    std::vector<std::size_t> started;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!firstIndex.emplace(paths[i], i).second)
            continue;
        out[i] = cache.Find(paths[i]);
        if (out[i])
            continue;
        if (background.ClaimOrWait(paths[i]) == BackgroundDecodes::Claim::Started) {
            started.push_back(i);
        } else {
            todo.emplace_back(FileSize(paths[i]), i);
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
            cache.Get(path, [&] { return FromFile(std::move(*decoded[k]), path); });
        decoded[k].reset();
    }
    for (std::size_t i : started) {
        if (std::optional<ImagePixels> pixels = background.Take(paths[i])) {
            out[i] = cache.Get(paths[i], [&] { return FromFile(std::move(*pixels), paths[i]); });
        }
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
    BackgroundDecodes::Get().DropFinished();
}

void Texture::StopKeepingShared() {
    SharedTextures().StopKeeping();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear();
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t *p =
        pixels().data() + (row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    pixels_ = std::move(rgba);
    // No longer the file's pixels: they stay.
    file_.clear();
    released_ = false;
    ++version_;
}

} // namespace Engine
