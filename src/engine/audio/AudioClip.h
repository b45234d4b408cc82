// A decoded sound: OGG Vorbis or WAV turned into 48 kHz 16-bit stereo, loaded on a worker
// thread. Clips made in code keep their float samples exactly. A long Ogg Vorbis clip (a
// song's track, music) is streamed: kept compressed, and decoded a block at a time just
// ahead of where it plays, a few blocks held at once.
#pragma once

#include "engine/platform/AudioDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip final : public std::enable_shared_from_this<AudioClip> {
public:
    // Starts decoding the file on the loader thread; the clip reads as Loading until done.
    // A missing or undecodable file ends as Failed, with an error line in the log.
    static std::shared_ptr<AudioClip> Load(const std::string &path);
    // Load, shared: a clip of the same file still alive (or kept, see BeginKeepingShared) is
    // handed out again instead of being decoded again. A clip that failed is loaded anew.
    static std::shared_ptr<AudioClip> LoadShared(const std::string &path);
    // The keep window of shared clips, as Texture::BeginKeepingShared for textures.
    static void BeginKeepingShared();
    static void ReleasePreviouslyKept();
    static void StopKeepingShared();
    // The same for bytes already in memory (a file fetched by a web request).
    static std::shared_ptr<AudioClip> LoadFromMemory(std::vector<uint8_t> bytes, std::string name);
    // Decodes on the calling thread (tools, tests); returns Failed clips too, never null.
    static std::shared_ptr<AudioClip> LoadNow(const std::string &path);
    static std::shared_ptr<AudioClip> LoadFromMemoryNow(const std::vector<uint8_t> &bytes,
                                                        std::string name);
    // What the sound file at path holds (its rate, channels and length) from its headers
    // alone, checked as loading checks them: for tools that report on files without decoding.
    static Platform::AudioFileInfo ReadFileInfo(const std::string &path);
    // A clip from samples made in code: interleaved stereo at 48 kHz.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> stereo48k);

    const std::string &name() const { return name_; }
    AudioDataLoadState loadState() const { return state.load(std::memory_order_acquire); }
    bool isLoaded() const { return loadState() == AudioDataLoadState::Loaded; }
    // Blocks until the loader is done with this clip; true when it loaded.
    bool WaitUntilLoaded() const;
    // Why loading failed (empty otherwise).
    std::string error() const;

    // Length in seconds (0 until loaded).
    float length() const;
    int64_t frameCount() const;
    static constexpr int frequency() { return 48000; }
    static constexpr int channels() { return 2; }
    // Interleaved stereo samples, valid (and unchanging) once loaded: floats for clips made in
    // code (floatData), 16-bit for decoded ones held whole (data16); null otherwise. A
    // streamed clip has neither: read it through Frames16.
    const float *floatData() const { return samples.empty() ? nullptr : samples.data(); }
    const int16_t *data16() const { return samples16.empty() ? nullptr : samples16.data(); }
    // Both sides carry the same sound throughout (a one-channel file, or samples made so):
    // what plays it may treat it as one channel. Valid once loaded.
    bool mono() const { return mono_; }
    // One sample (index into the interleaved stereo) as a float, whichever way it is held.
    float sample(size_t index) const;
    static constexpr float kFrom16Bit = 1.0f / 32767.0f;

    // Clips longer than this that can be streamed are; a block is this many frames.
    static constexpr int64_t kStreamFrom = int64_t{48000} * 30;
    static constexpr int64_t kBlockFrames = int64_t{1} << 16;
    // Blocks a streamed clip holds at most (the one playing, the ones before it a seek back
    // may want, and the next ones decoded ahead).
    static constexpr int kHeldBlocks = 6;
    static constexpr int kBlocksAhead = 2;
    bool streamed() const { return stream_ != nullptr; }
    // 16-bit stereo from `frame` on (0 <= frame < frameCount()): the samples and how many
    // frames follow in one piece. `hold` keeps them while they are used. A streamed clip
    // decodes the block here when it is not held yet (on whatever thread asks) and has the
    // blocks after it decoded ahead on its own thread. Null for clips made in code.
    struct Run16 {
        const int16_t *samples = nullptr;
        int64_t frames = 0;
    };
    Run16 Frames16(int64_t frame, std::shared_ptr<const std::vector<int16_t>> &hold) const;
    // A streamed clip is about to play from `frame` (a start or a seek): its blocks there are
    // decoded ahead, off the calling thread.
    void Prefetch(int64_t frame) const;
    // A place the clip is sent back to again and again (a practice loop's start): a streamed
    // clip decodes its blocks around `frame` ahead, off the calling thread, and keeps them
    // besides the blocks it holds, so a seek there never decodes where it is read. One place
    // a clip (another call moves it; a negative frame lets it go). Safe while it loads.
    void KeepReady(int64_t frame);
    // Frames kept before and after the place: the stretcher's lead-in, and the time it takes
    // the blocks after to be decoded ahead once it plays from there.
    static constexpr int64_t kKeptBefore = 8192;
    static constexpr int64_t kKeptAfter = kBlockFrames / 2;
    // Whether the block at `frame` is decoded and held now.
    bool Holds(int64_t frame) const;
    // Blocks a streamed clip had to decode where they were read (by the mixer under its lock,
    // when a seek went where the decoding ahead had not been), since it loaded.
    uint64_t decodesWhereRead() const { return decodesWhereRead_.load(); }
    // Bytes of sound held now: decoded samples, and a streamed clip's compressed file.
    size_t heldBytes() const;

    explicit AudioClip(std::string clipName);

private:
    friend class AudioClipLoader;
    friend class AudioClipFeeder;
    void Finish(std::vector<float> stereo48k);
    void Finish16(std::vector<int16_t> stereo48k);
    void FinishStreamed(std::unique_ptr<Platform::VorbisStream> stream);
    void Fail(std::string message);
    using Block = std::shared_ptr<const std::vector<int16_t>>;
    // The block, decoded now when it is not held (counted when `reading`); drops the least
    // recently used beyond kHeldBlocks, never a kept one.
    Block HeldBlock(int64_t block, bool reading) const;
    bool HoldsBlock(int64_t block) const;
    // Under blocksLock_: whether the block is one KeepReady keeps.
    bool KeptBlock(int64_t block) const;
    // Has the kept blocks decoded ahead (once the clip has loaded).
    void AskForKept() const;

    std::string name_;
    std::atomic<AudioDataLoadState> state{AudioDataLoadState::Unloaded};
    std::vector<float> samples;
    std::vector<int16_t> samples16;
    std::unique_ptr<Platform::VorbisStream> stream_;
    int64_t streamFrames_ = 0;
    bool mono_ = false;
    mutable std::mutex blocksLock_;
    mutable std::vector<Block> blocks_;
    mutable std::vector<uint64_t> blockUsed_;
    mutable uint64_t useCount_ = 0;
    int64_t keptFrame_ = -1; // under blocksLock_
    mutable std::atomic<uint64_t> decodesWhereRead_{0};
    mutable std::atomic<bool> reportedFault_{false};
    const uint64_t id_;
    mutable std::mutex waitLock;
    mutable std::condition_variable done;
    std::string errorText;
};

} // namespace Engine
