#include "engine/render/Texture.h"

#include "engine/core/Files.h"
#include "engine/core/Parallel.h"
#include "engine/core/SharedCache.h"
#include "engine/log/Log.h"
#include "engine/platform/ImageLimits.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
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

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    // Forces the buffer to width * height * 4 bytes (16 for a 2x2 image), padding with zeros or
    // cutting. Upload, mirroring and GetPixel index it without checking its length.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

struct Texture::PendingPixels {
    std::mutex lock;
    std::condition_variable ready;
    bool done = false;
    std::optional<ImagePixels> pixels;
    std::string error;
    // Decoded by whoever first uses the texture (ParallelDecodes::AtEnd::WhenUsed).
    std::string path;
    std::vector<uint8_t> bytes;
};

Texture::Texture(int width, int height, std::string path, std::shared_ptr<PendingPixels> pending)
    : width_(width), height_(height), name_(path), file_(std::move(path)),
      pending_(std::move(pending)) {}

void Texture::Settle() const {
    if (!pending_)
        return;
    const std::shared_ptr<PendingPixels> pending = std::move(pending_);
    pending_.reset();
    std::unique_lock<std::mutex> guard(pending->lock);
    if (!pending->path.empty()) {
        pending->pixels = DecodeImageBytes(pending->bytes, pending->path, &pending->error);
        std::vector<uint8_t>().swap(pending->bytes);
        pending->done = true;
    }
    pending->ready.wait(guard, [&] { return pending->done; });
    if (pending->pixels && pending->pixels->width == width_ && pending->pixels->height == height_) {
        pixels_ = std::move(pending->pixels->rgba);
    } else {
        Log::Error(pending->pixels ? "Image " + name_ + " decoded to another size than its header"
                                   : pending->error);
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        file_.clear();
    }
    pending->pixels.reset();
}

// Both renderer copies belong to this texture, which is why it cannot be copied.
Texture::~Texture() {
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
    pixels();
    if (!file_.empty()) {
        // The file gives the pixels again should they be needed: the renderer may take them
        // as its copy instead of copying them.
        copy.id = RenderDevice::CreateTextureTaking(width_, height_, pixels_, error);
        released_ = pixels_.empty();
    } else {
        copy.id = RenderDevice::CreateTexture(width_, height_, pixels_.data(), error);
    }
    copy.version = version_;
    if (copy.id == Platform::kNoTexture) {
        copy.failedGeneration = generation;
        Log::Error("Cannot make a renderer texture of " + name_ + " (" + std::to_string(width_) +
                   "x" + std::to_string(height_) + "): " + error);
    }
    return copy.id;
}

// The upload must come first, since it reads the pixels that the release then drops.
Platform::TextureId Texture::deviceTexture() const {
    const Platform::TextureId id = Upload();
    ReleaseIfReloadable();
    return id;
}

const std::vector<uint8_t> &Texture::pixels() const {
    Settle();
    if (released_)
        Reload();
    return pixels_;
}

void Texture::Reload() const {
    std::string error;
    auto decoded = DecodeImageFile(file_, &error);
    const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    // The size must still match: width_ and height_ are fixed, and sprites and renderer copies
    // were made for them.
    if (decoded && decoded->width == width_ && decoded->height == height_) {
        pixels_ = std::move(decoded->rgba);
    } else {
        Log::Error("The pixels of " + name_ + " cannot be read again: " +
                   (decoded ? std::string("the file changed its size") : error));
        // Zeros keep the buffer at full length, so callers can go on indexing it.
        pixels_.assign(size, 0);
    }
    // Cleared after a failure too, so the file is not read on each access while the blank pixels
    // are held.
    released_ = false;
}

void Texture::ReleaseIfReloadable() const {
    // All of these must hold before letting go: pixels still here, a file to read them from, and a
    // renderer copy of the current version. Otherwise the only good copy could be lost.
    if (released_ || file_.empty() || !Platform::RenderDevice::HasTexture(device_.id) ||
        device_.version != version_)
        return;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

Platform::TextureId Texture::mirroredDeviceTexture() const {
    using Platform::RenderDevice;
    // Refreshes the plain copy first, because ReleaseIfReloadable drops the pixels only when that
    // copy is current.
    if (Upload() == Platform::kNoTexture)
        return Platform::kNoTexture;
    DeviceCopy &copy = device_;
    const bool have = RenderDevice::HasTexture(copy.mirrored);
    if (have && copy.mirroredVersion == version_) {
        ReleaseIfReloadable();
        return copy.mirrored;
    }
    // For a file's texture already drawn unmirrored this decodes the file again, as its pixels
    // were let go.
    const std::vector<uint8_t> &source = pixels();
    std::vector<uint8_t> flipped(source.size());
    const size_t w = static_cast<size_t>(width_);
    for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
        const size_t row = y * w * 4;
        // Whole pixels of 4 bytes move, so the channel order stays: in a row of 4, column 0 goes
        // to column 3.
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
    // Set only once the device has the new pixels, so a failed creation is not taken for a current
    // copy.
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
    // Knowing its file is what lets a texture drop its pixels; those made by FromPixels or Create
    // keep theirs.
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

// The decodes of the ParallelDecodes scopes open on the main thread: a queue that worker
// threads (and the main thread at the scope's end) empty.
class DeferredDecodes final {
public:
    static DeferredDecodes &Get() {
        static DeferredDecodes decodes;
        return decodes;
    }

    void Begin(Texture::ParallelDecodes::AtEnd atEnd) {
        if (depth_++ == 0) {
            // Workers a scope that went on left behind end once they have done its decodes.
            StopWorkers();
            owner_ = std::this_thread::get_id();
            atEnd_ = atEnd;
        }
    }
    void End() {
        if (--depth_ != 0)
            return;
        if (atEnd_ == Texture::ParallelDecodes::AtEnd::Wait) {
            Finish();
            return;
        }
        // The textures settle at their first use; the workers end when the queue is empty.
        started_.clear();
        {
            std::lock_guard<std::mutex> guard(lock_);
            closing_ = true;
        }
        wake_.notify_all();
    }

    ~DeferredDecodes() { StopWorkers(); }

    // A texture of path whose pixels decode on a worker; null when no scope is open on this
    // thread or the file is missing or no image (the caller loads it to say why).
    std::shared_ptr<Texture> Defer(const std::string &path) {
        if (depth_ == 0 || std::this_thread::get_id() != owner_)
            return nullptr;
        std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, nullptr);
        Platform::ImageHeader header;
        std::string why;
        if (!bytes || !Platform::CheckImageHeader(bytes->data(), bytes->size(), header, why))
            return nullptr;
        auto pending = std::make_shared<Texture::PendingPixels>();
        std::shared_ptr<Texture> texture(new Texture(
            static_cast<int>(header.width), static_cast<int>(header.height), path, pending));
        if (atEnd_ == Texture::ParallelDecodes::AtEnd::WhenUsed) {
            pending->path = path;
            pending->bytes = std::move(*bytes);
            return texture;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            jobs_.push_back(Job{path, std::move(*bytes), std::move(pending)});
        }
        wake_.notify_one();
        // Half the cores, as the stage's images decoding beside these.
        if (workers_.size() < std::max(1u, WorkerThreadCount() / 2))
            workers_.emplace_back([this] { Work(false); });
        started_.push_back(texture);
        return texture;
    }

private:
    struct Job {
        std::string path;
        std::vector<uint8_t> bytes;
        std::shared_ptr<Texture::PendingPixels> pending;
    };

    // Decodes jobs until the queue is empty and (unless `untilEmpty`) the scope has ended.
    void Work(bool untilEmpty) {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [&] { return untilEmpty || closing_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            std::string error;
            std::optional<ImagePixels> pixels = DecodeImageBytes(job.bytes, job.path, &error);
            {
                std::lock_guard<std::mutex> guard(job.pending->lock);
                job.pending->pixels = std::move(pixels);
                job.pending->error = std::move(error);
                job.pending->done = true;
            }
            job.pending->ready.notify_all();
        }
    }

    void Finish() {
        // The main thread decodes beside the workers what is left, then the pixels go in.
        Work(true);
        StopWorkers();
        for (const std::weak_ptr<Texture> &weak : started_) {
            if (std::shared_ptr<Texture> texture = weak.lock())
                texture->Settle();
        }
        started_.clear();
    }

    // Lets the workers end once the queue is empty, and joins them.
    void StopWorkers() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_)
            t.join();
        workers_.clear();
        closing_ = false;
    }

    // Main thread only.
    int depth_ = 0;
    Texture::ParallelDecodes::AtEnd atEnd_ = Texture::ParallelDecodes::AtEnd::Wait;
    std::thread::id owner_;
    std::vector<std::thread> workers_;
    std::vector<std::weak_ptr<Texture>> started_;
    // Shared with the workers.
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
};

Texture::ParallelDecodes::ParallelDecodes(AtEnd atEnd) {
    DeferredDecodes::Get().Begin(atEnd);
}

Texture::ParallelDecodes::~ParallelDecodes() {
    DeferredDecodes::Get().End();
}

namespace {
SharedCache<Texture> &SharedTextures() {
    static SharedCache<Texture> cache;
    return cache;
}

// Decodes started by PreloadSharedInBackground: the pixels of each path, once its decode is
// done, until a load on the main thread takes them.
class BackgroundDecodes final {
public:
    static BackgroundDecodes &Get() {
        static BackgroundDecodes decodes;
        return decodes;
    }

    void Start(std::vector<std::pair<std::uintmax_t, std::string>> files) {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = files.begin(); it != files.end();) {
                // A path already queued, decoding or waiting to be taken is dropped from this
                // batch, so each path has one item and one decode.
                it = items.emplace(it->second, Item{}).second ? std::next(it) : files.erase(it);
            }
            if (files.empty())
                return;
        }
        // Pairs compare by size first, so the largest files come first.
        std::sort(files.begin(), files.end(), std::greater<>());
        std::lock_guard<std::mutex> guard(threadLock);
        // Half the cores: the scene that asked builds on the main thread meanwhile and the
        // song's clips decode beside these (more threads only slowed the whole start).
        threads.emplace_back([this, files = std::move(files)] {
            ParallelFor(
                files.size(),
                [&](std::size_t k) {
                    // Queued to Decoding happens under the lock, as does the takeover in
                    // ClaimOrWait, so exactly one side gets the decode.
                    const std::string &path = files[k].second;
                    {
                        std::lock_guard<std::mutex> inner(lock);
                        auto it = items.find(path);
                        if (it == items.end() || it->second.state != State::Queued)
                            return; // a load took it over before its turn
                        it->second.state = State::Decoding;
                    }
                    // Runs without the lock, so other workers and loads are not held up. The error
                    // is dropped because the load that wants the file decodes it again and logs
                    // why.
                    std::optional<ImagePixels> pixels = DecodeImageFile(path, nullptr);
                    {
                        std::lock_guard<std::mutex> inner(lock);
                        // The item is still there: others erase only Queued or Done items, never
                        // one being decoded.
                        Item &item = items[path];
                        item.pixels = std::move(pixels);
                        item.state = State::Done;
                    }
                    // Wakes every waiter, as each may be waiting for a different path on this one
                    // condition.
                    done.notify_all();
                },
                std::max(1u, WorkerThreadCount() / 2));
        });
    }

    enum class Claim { None, Ours, Started };
    // What a load of path does: None (never asked for in the background) and Ours (asked
    // for, not begun yet: the caller decodes it now instead) mean decode it yourself;
    // Started means Take waits for it.
    Claim ClaimOrWait(const std::string &path) {
        // Does not wait itself. Erasing a Queued item is the takeover: the worker finds it gone
        // and skips the file.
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
        // Declared outside the locked block, so the pixels are freed after the lock is released.
        std::map<std::string, Item> dropped;
        bool running = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = items.begin(); it != items.end();) {
                if (it->second.state == State::Done) {
                    // The iterator moves on before its node is taken out, which would otherwise
                    // leave it pointing into the other map.
                    dropped.insert(items.extract(it++));
                } else {
                    running = true;
                    ++it;
                }
            }
        }
        // Queued items count as running too. Joining now would stall the caller until they are
        // decoded, so the threads are left for a later call or the destructor.
        if (running)
            return;
        // Nothing left to decode: the threads are ending, if not ended.
        std::lock_guard<std::mutex> guard(threadLock);
        // Only threadLock is held here. Joining under the items lock would deadlock with a worker
        // that needs it to finish.
        for (std::thread &t : threads)
            t.join();
        threads.clear();
    }

    ~BackgroundDecodes() {
        // Destroying a std::thread that was not joined ends the program, and the workers use the
        // members below, so they must finish first.
        std::lock_guard<std::mutex> guard(threadLock);
        for (std::thread &t : threads)
            t.join();
    }

private:
    enum class State { Queued, Decoding, Done };
    struct Item {
        State state = State::Queued;
        std::optional<ImagePixels> pixels;
    };

    std::mutex lock;
    std::condition_variable done;
    std::map<std::string, Item> items;
    // Guards only the thread list, apart from the items lock that the workers take.
    std::mutex threadLock;
    std::vector<std::thread> threads;
};

// The texture of path: from a background decode when one began, else decoded here.
std::shared_ptr<Texture> MakeShared(const std::string &path) {
    BackgroundDecodes &background = BackgroundDecodes::Get();
    if (background.ClaimOrWait(path) == BackgroundDecodes::Claim::Started) {
        if (auto pixels = background.Take(path))
            return Texture::FromFile(std::move(*pixels), path);
    }
    if (auto deferred = DeferredDecodes::Get().Defer(path))
        return deferred;
    return Texture::Load(path);
}

std::uintmax_t FileSize(const std::string &path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // An unreadable size counts as 0, which only puts the file last; the decode decides whether it
    // is usable.
    return ec ? 0 : size;
}
} // namespace

std::shared_ptr<Texture> Texture::LoadShared(const std::string &path) {
    return SharedTextures().Get(path, [&path] { return MakeShared(path); });
}

void Texture::PreloadSharedInBackground(const std::vector<std::string> &paths) {
    std::vector<std::pair<std::uintmax_t, std::string>> files;
    std::set<std::string> seen;
    for (const std::string &path : paths) {
        // The set drops repeats within the list, and files whose texture is already shared need no
        // decode.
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
        // Only the first place of a path does any work. For a, b, a the third entry is skipped
        // here and copied from index 0 at the end.
        if (!firstIndex.emplace(paths[i], i).second)
            continue;
        out[i] = cache.Find(paths[i]);
        if (out[i])
            continue;
        // A file still queued is claimed and decoded in this batch; one already begun is only
        // noted, so that waiting for it does not delay the others.
        if (background.ClaimOrWait(paths[i]) == BackgroundDecodes::Claim::Started) {
            started.push_back(i);
        } else {
            todo.emplace_back(FileSize(paths[i]), i);
        }
    }
    std::sort(todo.begin(), todo.end(), std::greater<>());
    std::vector<std::optional<ImagePixels>> decoded(todo.size());
    // Each call writes only its own slot of a vector sized beforehand, so no lock is needed.
    ParallelFor(todo.size(), [&](std::size_t k) {
        decoded[k] = DecodeImageFile(paths[todo[k].second], nullptr);
    });
    for (std::size_t k = 0; k < todo.size(); ++k) {
        if (!decoded[k])
            continue;
        const std::string &path = paths[todo[k].second];
        // Textures are made here, after the parallel part, because they belong to the main thread.
        out[todo[k].second] =
            cache.Get(path, [&] { return FromFile(std::move(*decoded[k]), path); });
        // Frees any pixels still left in the slot before the next texture is made.
        decoded[k].reset();
    }
    for (std::size_t i : started) {
        if (std::optional<ImagePixels> pixels = background.Take(paths[i])) {
            out[i] = cache.Get(paths[i], [&] { return FromFile(std::move(*pixels), paths[i]); });
        }
    }
    // Runs last, once each first place has its final result, so repeats get the same texture or
    // the same null.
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
    // Comes after the new scene has loaded, so finished decodes still here were not taken by it.
    BackgroundDecodes::Get().DropFinished();
}

void Texture::StopKeepingShared() {
    SharedTextures().StopKeeping();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear();
    // Rows are stored from the top but y counts from the bottom: in a 100-pixel-high image, y 0 is
    // row 99.
    const size_t row = static_cast<size_t>(height_ - 1 - y);
    const uint8_t *p =
        pixels().data() + (row * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
    pending_.reset();
    rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    pixels_ = std::move(rgba);
    // No longer the file's pixels: they stay.
    file_.clear();
    released_ = false;
    ++version_;
}

} // namespace Engine
