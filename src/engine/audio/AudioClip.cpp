/*
 * Turns sound files or in-memory bytes into playable clips, decoding them on background threads. A
 * clip starts as Loading, goes through the loader's decode step, and ends in one finishing call
 * that fills its samples, sets the final state and wakes waiters. Sound is held in one of three
 * ways: floats, whole 16-bit samples, or a compressed stream with a few decoded blocks. For a
 * stream, readers fetch blocks through one routine that decodes on demand and drops old ones,
 * while a separate thread fills in the blocks ahead. One lock guards load results, another guards
 * the block table.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Files.h"
#include "engine/core/SharedCache.h"
#include "engine/log/Log.h"
#include "engine/platform/AudioDecoder.h"

#include <deque>
#include <functional>
#include <thread>

namespace Engine {

// Worker threads that run jobs in the order asked; they live as long as the process and are
// joined on exit.
class AudioWorkers final {
public:
    // Creates empty thread slots only; no thread runs until the first job arrives.
    explicit AudioWorkers(std::size_t threads) : workers(threads) {}

    // Any thread may call this. The job goes to the back of the queue, and one sleeping worker is
    // woken after the lock is released.
    void Enqueue(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(std::move(job));
            // Starts every worker on the first job; later calls find them joinable and skip this.
            // A new thread's Run waits for the lock held here, so it sees the queue with the job
            // already in it.
            for (std::thread &worker : workers) {
                if (!worker.joinable())
                    worker = std::thread([this] { Run(); });
            }
        }
        wake.notify_one();
    }

    // Lets a job that is already running finish, then joins. Jobs still queued are dropped without
    // being run.
    ~AudioWorkers() {
        {
            std::lock_guard<std::mutex> guard(lock);
            quitting = true;
        }
        wake.notify_all();
        for (std::thread &worker : workers) {
            if (worker.joinable())
                worker.join();
        }
    }

private:
    // Takes jobs from the front one at a time. With two workers jobs start in order, but a short
    // one may finish before a longer one begun earlier.
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [this] { return quitting || !jobs.empty(); });
                // Checked before the queue, so quitting wins even when jobs remain.
                if (quitting)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs outside the lock, so the other worker can take a job and Enqueue does not wait
            // for a decode. The job, with whatever it captured, is destroyed before the next wait.
            job();
        }
    }

    // Guards the queue, the starting of threads and the quitting flag.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    bool quitting = false;
};

// Two worker threads decode the clips in the order asked, so that loading a song's two
// tracks never stalls a frame and both decode at once.
class AudioClipLoader final {
public:
    static AudioWorkers &Get() {
        // Made on first use, and destroyed at process exit, which joins its threads.
        static AudioWorkers loader(2);
        return loader;
    }

    static void Decode(AudioClip &clip, std::vector<uint8_t> bytes) {
        // Long Ogg Vorbis is streamed when it can be read from anywhere and decodes from end
        // to end; anything else (WAV, short clips, a stream with faults) is decoded whole,
        // which also says what is wrong with it.
        auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        // A null stream means the clip cannot be streamed, and the same bytes, still held by
        // `shared`, go to the whole-file decoder below.
        if (auto stream = Platform::VorbisStream::Open(shared, 0, AudioClip::kStreamFrom)) {
            clip.FinishStreamed(std::move(stream));
            return;
        }
        Platform::DecodedAudio decoded = Platform::DecodeAudio(*shared, clip.name());
        if (decoded.ok) {
            clip.Finish16(std::move(decoded.stereo48k));
        } else {
            clip.Fail(decoded.error);
        }
    }

    static void DecodeFile(AudioClip &clip, const std::string &path) {
        std::string error;
        auto bytes = ReadFileBytes(path, &error);
        if (!bytes) {
            clip.Fail("cannot read audio file " + error);
            return;
        }
        Decode(clip, std::move(*bytes));
    }
};

// One thread decodes the blocks of streamed clips ahead of where they play, in the order
// asked.
class AudioClipFeeder final {
public:
    // Captures the clip weakly, so a queued request does not keep an unused clip alive. The block
    // is checked again when the job runs, because the same one may be asked for several times
    // before the thread reaches it.
    static void Ask(const AudioClip &clip, int64_t block) {
        static AudioWorkers feeder(1);
        feeder.Enqueue([weak = clip.weak_from_this(), block] {
            if (auto found = weak.lock(); found && !found->HoldsBlock(block))
                found->HeldBlock(block, false);
        });
    }
};

namespace {
// Starts at 1 so that 0 can mean "no clip" in the per-thread cache of sample().
std::atomic<uint64_t> nextClipId{1};

// Whether every frame of interleaved stereo has the same left and right sample.
template <typename Sample> bool SidesEqual(const std::vector<Sample> &stereo) {
    // Samples must match exactly; the first differing pair settles it. An empty clip counts as not
    // mono.
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        if (stereo[i] != stereo[i + 1])
            return false;
    }
    return !stereo.empty();
}
} // namespace

AudioClip::AudioClip(std::string clipName)
    : name_(std::move(clipName)), id_(nextClipId.fetch_add(1)) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string &path) {
    auto clip = std::make_shared<AudioClip>(path);
    // Set before the job is queued: a worker could finish at once, and storing Loading afterwards
    // would overwrite its result. The job's own reference keeps the clip alive until it is
    // decoded.
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    AudioClipLoader::Get().Enqueue([clip, path] { AudioClipLoader::DecodeFile(*clip, path); });
    return clip;
}

namespace {
SharedCache<AudioClip> &SharedClips() {
    static SharedCache<AudioClip> cache;
    return cache;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadShared(const std::string &path) {
    return SharedClips().Get(
        path, [&path] { return Load(path); },
        [](const AudioClip &clip) { return clip.loadState() != AudioDataLoadState::Failed; });
}

void AudioClip::BeginKeepingShared() {
    SharedClips().BeginKeeping();
}

void AudioClip::ReleasePreviouslyKept() {
    SharedClips().ReleasePrevious();
}

void AudioClip::StopKeepingShared() {
    SharedClips().StopKeeping();
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::vector<uint8_t> bytes, std::string name) {
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    // The lambda is mutable so that it can move the bytes on to the decoder instead of copying
    // them.
    AudioClipLoader::Get().Enqueue([clip, data = std::move(bytes)]() mutable {
        AudioClipLoader::Decode(*clip, std::move(data));
    });
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadNow(const std::string &path) {
    auto clip = std::make_shared<AudioClip>(path);
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    // Uses the same path as the worker, so the clip is already Loaded or Failed on return, and a
    // long Ogg Vorbis file still becomes a streamed clip.
    AudioClipLoader::DecodeFile(*clip, path);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemoryNow(const std::vector<uint8_t> &bytes,
                                                        std::string name) {
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->state.store(AudioDataLoadState::Loading, std::memory_order_release);
    // The caller keeps its bytes; Decode receives a copy.
    AudioClipLoader::Decode(*clip, bytes);
    return clip;
}

Platform::AudioFileInfo AudioClip::ReadFileInfo(const std::string &path) {
    return Platform::ReadAudioFileInfo(path);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> stereo48k) {
    // This clip skips Loading and goes straight from Unloaded to Loaded.
    auto clip = std::make_shared<AudioClip>(std::move(name));
    clip->Finish(std::move(stereo48k));
    return clip;
}

void AudioClip::Finish(std::vector<float> stereo48k) {
    // Drops a stray last sample so that the data is whole left and right pairs: 7 values become 6.
    stereo48k.resize(stereo48k.size() & ~size_t{1});
    mono_ = SidesEqual(stereo48k);
    {
        std::lock_guard<std::mutex> guard(waitLock);
        samples = std::move(stereo48k);
        // Stored last, with release order, so a thread that sees Loaded also sees the samples and
        // mono_. Holding waitLock keeps a waiter from missing the wake-up between its check and
        // its sleep.
        state.store(AudioDataLoadState::Loaded, std::memory_order_release);
    }
    done.notify_all();
}

void AudioClip::Finish16(std::vector<int16_t> stereo48k) {
    stereo48k.resize(stereo48k.size() & ~size_t{1});
    mono_ = SidesEqual(stereo48k);
    {
        std::lock_guard<std::mutex> guard(waitLock);
        samples16 = std::move(stereo48k);
        state.store(AudioDataLoadState::Loaded, std::memory_order_release);
    }
    done.notify_all();
}

void AudioClip::FinishStreamed(std::unique_ptr<Platform::VorbisStream> stream) {
    const int64_t frames = stream->frames();
    // Rounds up, so a partial last block counts: 1,440,001 frames make 22 blocks, the last holding
    // 63,745 frames.
    const auto count = static_cast<size_t>((frames + kBlockFrames - 1) / kBlockFrames);
    {
        std::lock_guard<std::mutex> guard(blocksLock_);
        blocks_.assign(count, nullptr);
        blockUsed_.assign(count, 0);
    }
    mono_ = stream->channels() == 1;
    // The stream and its length must be in place before block 0 is decoded below, since HeldBlock
    // reads both.
    stream_ = std::move(stream);
    streamFrames_ = frames;
    // The start is decoded before the clip reads as loaded, so that it starts at once.
    HeldBlock(0, false);
    {
        std::lock_guard<std::mutex> guard(waitLock);
        state.store(AudioDataLoadState::Loaded, std::memory_order_release);
    }
    done.notify_all();
    AskForKept(); // a place asked for while it loaded
}

bool AudioClip::KeptBlock(int64_t block) const {
    // Division truncates toward zero, so a place near the start gives block 0, not -1: (5000 -
    // 8192) / 65536 is 0. For frame 70,000 the kept blocks are 0 and 1.
    if (keptFrame_ < 0)
        return false;
    return block >= (keptFrame_ - kKeptBefore) / kBlockFrames &&
           block <= (keptFrame_ + kKeptAfter) / kBlockFrames;
}

void AudioClip::KeepReady(int64_t frame) {
    {
        std::lock_guard<std::mutex> guard(blocksLock_);
        keptFrame_ = frame < 0 ? -1 : frame;
    }
    // The place is stored before the loaded check here, while FinishStreamed marks the clip loaded
    // before reading the place. Whichever comes second asks for the blocks, so a call made during
    // loading is not lost.
    AskForKept();
}

void AudioClip::AskForKept() const {
    // The state is tested first, as stream_ may only be read once the loader has published it.
    if (!isLoaded() || !stream_)
        return;
    int64_t first = 0, last = -1;
    {
        // Only the range is worked out under the lock, because HoldsBlock below takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(blocksLock_);
        if (keptFrame_ < 0)
            return;
        first = (keptFrame_ - kKeptBefore) / kBlockFrames;
        last = std::min((keptFrame_ + kKeptAfter) / kBlockFrames,
                        static_cast<int64_t>(blocks_.size()) - 1);
    }
    for (int64_t b = first; b <= last; ++b) {
        if (!HoldsBlock(b))
            AudioClipFeeder::Ask(*this, b);
    }
}

bool AudioClip::Holds(int64_t frame) const {
    return stream_ ? isLoaded() && HoldsBlock(frame / kBlockFrames) : isLoaded();
}

bool AudioClip::HoldsBlock(int64_t block) const {
    std::lock_guard<std::mutex> guard(blocksLock_);
    return block >= 0 && block < static_cast<int64_t>(blocks_.size()) &&
           blocks_[static_cast<size_t>(block)] != nullptr;
}

// The block number must lie within the table; it is not checked. The returned pointer keeps the
// samples alive even if the block is dropped from the table later.
AudioClip::Block AudioClip::HeldBlock(int64_t block, bool reading) const {
    const auto at = static_cast<size_t>(block);
    {
        std::lock_guard<std::mutex> guard(blocksLock_);
        if (blocks_[at]) {
            blockUsed_[at] = ++useCount_;
            return blocks_[at];
        }
    }
    if (reading)
        decodesWhereRead_.fetch_add(1);
    // Decoding runs without the lock, so readers of held blocks do not wait for it. Two threads
    // may therefore decode the same block at once.
    const int64_t first = block * kBlockFrames;
    const int64_t frames = std::min(kBlockFrames, streamFrames_ - first);
    auto decoded = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(frames) * 2);
    // The flag is exchanged only after a failed decode, so a clip logs one fault at most.
    if (!stream_->Decode(first, frames, decoded->data()) && !reportedFault_.exchange(true)) {
        Log::Error("Audio clip " + name_ + " stops decoding near " +
                   std::to_string(first / AudioClip::frequency()) +
                   " s: it plays silence from there to its end");
    }
    std::lock_guard<std::mutex> guard(blocksLock_);
    // If another thread stored this block meanwhile, its copy stays and this one is discarded.
    if (!blocks_[at])
        blocks_[at] = std::move(decoded);
    blockUsed_[at] = ++useCount_;
    // Beyond the blocks held, the one used longest ago goes (never this one, nor a kept one).
    for (;;) {
        // `oldest == at` means no block to drop has been found yet. The scan repeats because
        // several may have to go, as when the kept place has moved and its former blocks count
        // again.
        size_t held = 0, oldest = at;
        for (size_t b = 0; b < blocks_.size(); ++b) {
            if (!blocks_[b] || KeptBlock(static_cast<int64_t>(b)))
                continue;
            ++held;
            if (b != at && (oldest == at || blockUsed_[b] < blockUsed_[oldest]))
                oldest = b;
        }
        // With seven unkept blocks held, the one with the smallest use stamp goes and six remain.
        // Kept blocks are not counted and come on top.
        if (held <= static_cast<size_t>(kHeldBlocks) || oldest == at)
            break;
        blocks_[oldest].reset();
    }
    return blocks_[at];
}

AudioClip::Run16 AudioClip::Frames16(int64_t frame, Block &hold) const {
    if (!stream_) {
        if (samples16.empty())
            return {};
        // Here `hold` is left untouched: the samples belong to the clip, so the clip must outlive
        // their use.
        return {samples16.data() + frame * 2, static_cast<int64_t>(samples16.size() / 2) - frame};
    }
    const int64_t block = frame / kBlockFrames;
    hold = HeldBlock(block, true);
    // Frame 100,000 is in block 1 at offset 34,464, which leaves 31,072 frames in this run. The
    // caller asks again for the frames after it.
    const int64_t offset = frame - block * kBlockFrames;
    for (int64_t ahead = 1; ahead <= kBlocksAhead; ++ahead) {
        const int64_t next = block + ahead;
        if (next * kBlockFrames < streamFrames_ && !HoldsBlock(next))
            AudioClipFeeder::Ask(*this, next);
    }
    return {hold->data() + offset * 2, static_cast<int64_t>(hold->size() / 2) - offset};
}

void AudioClip::Prefetch(int64_t frame) const {
    if (!stream_ || frame < 0 || frame >= streamFrames_)
        return;
    const int64_t block = frame / kBlockFrames;
    // Asks for the block at `frame` itself and the one after, whereas Frames16 asks for the two
    // after the block it has just read.
    for (int64_t ahead = 0; ahead < kBlocksAhead; ++ahead) {
        const int64_t b = block + ahead;
        if (b * kBlockFrames < streamFrames_ && !HoldsBlock(b))
            AudioClipFeeder::Ask(*this, b);
    }
}

float AudioClip::sample(size_t index) const {
    if (!stream_) {
        return samples16.empty() ? samples[index]
                                 : static_cast<float>(samples16[index]) * kFrom16Bit;
    }
    // Read one after another (a waveform, a test), the block of the last sample is kept.
    thread_local struct {
        uint64_t clip = 0;
        int64_t block = -1;
        Block decoded;
    } last;
    const auto frame = static_cast<int64_t>(index / 2);
    const int64_t block = frame / kBlockFrames;
    // Compares ids, not addresses, so a new clip at a freed clip's address cannot match. The
    // cached pointer keeps its block alive until this thread reads a different one.
    if (last.clip != id_ || last.block != block) {
        last.decoded = HeldBlock(block, true);
        last.clip = id_;
        last.block = block;
    }
    // Index 200,001 is the right sample of frame 100,000: element 68,929 of block 1. The scale
    // maps 32767 to 1.0, so -32768 comes out slightly below -1.
    return static_cast<float>(
               (*last.decoded)[static_cast<size_t>(frame - block * kBlockFrames) * 2 + index % 2]) *
           kFrom16Bit;
}

size_t AudioClip::heldBytes() const {
    if (!isLoaded())
        return 0;
    // At most one of the two vectors is filled, so the sum counts whichever is in use.
    size_t bytes = samples.size() * sizeof(float) + samples16.size() * sizeof(int16_t);
    if (stream_) {
        bytes += stream_->compressedBytes();
        std::lock_guard<std::mutex> guard(blocksLock_);
        for (const Block &b : blocks_)
            bytes += b ? b->size() * sizeof(int16_t) : 0;
    }
    return bytes;
}

void AudioClip::Fail(std::string message) {
    Log::Error("Audio clip failed to load: " + message);
    {
        std::lock_guard<std::mutex> guard(waitLock);
        // Written before the state, so a thread woken by the failure finds the message ready.
        errorText = std::move(message);
        state.store(AudioDataLoadState::Failed, std::memory_order_release);
    }
    done.notify_all();
}

bool AudioClip::WaitUntilLoaded() const {
    std::unique_lock<std::mutex> guard(waitLock);
    // Waits only while the state is Loading; a clip still Unloaded returns false at once.
    done.wait(guard, [this] {
        const auto s = state.load(std::memory_order_acquire);
        return s != AudioDataLoadState::Loading;
    });
    return state.load(std::memory_order_acquire) == AudioDataLoadState::Loaded;
}

std::string AudioClip::error() const {
    std::lock_guard<std::mutex> guard(waitLock);
    return errorText;
}

int64_t AudioClip::frameCount() const {
    if (!isLoaded())
        return 0;
    return stream_ ? streamFrames_ : static_cast<int64_t>((samples.size() + samples16.size()) / 2);
}

float AudioClip::length() const {
    // Divides in double and narrows afterwards, so long clips do not lose precision in the frame
    // count.
    return static_cast<float>(static_cast<double>(frameCount()) / frequency());
}

} // namespace Engine
