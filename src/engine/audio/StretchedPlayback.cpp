#include "engine/audio/StretchedPlayback.h"

#include "engine/audio/AudioClip.h"
#include "engine/platform/TimeStretcher.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace Engine {

namespace {
constexpr uint64_t kRingFrames = 8192; // a power of two above kAheadFrames + a block
} // namespace

// The thread that stretches ahead for every playback: woken when a mixer has taken frames,
// it tops up each ring whose stretcher is free. Made once and never destroyed, so that
// playbacks that outlive everything else (a mixer torn down at exit) can still leave it.
class StretchFeeder final {
public:
    static StretchFeeder &Get() {
        static auto *feeder = new StretchFeeder;
        return *feeder;
    }
    void Add(StretchedPlayback *p) {
        std::lock_guard<std::mutex> guard(lock);
        playbacks.push_back(p);
        if (!started) {
            started = true;
            std::thread([this] { Run(); }).detach();
        }
    }
    void Remove(StretchedPlayback *p) {
        std::lock_guard<std::mutex> guard(lock);
        std::erase(playbacks, p);
    }
    void Wake() {
        {
            std::lock_guard<std::mutex> guard(wakeLock);
            woken = true;
        }
        wake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(wakeLock);
                wake.wait(guard, [this] { return woken; });
                woken = false;
            }
            std::lock_guard<std::mutex> guard(lock);
            for (StretchedPlayback *p : playbacks)
                p->FeedAhead();
        }
    }

    std::mutex lock; // the list, held while feeding so that no playback goes meanwhile
    std::vector<StretchedPlayback *> playbacks;
    std::mutex wakeLock;
    std::condition_variable wake;
    bool woken = false;
    bool started = false;
};

StretchedPlayback::StretchedPlayback(double rate, int channels)
    : rate_(std::clamp(rate, kMinRate, kMaxRate)), channels_(channels == 1 ? 1 : 2),
      stretcher_(std::make_unique<Platform::TimeStretcher>(AudioClip::frequency(), channels_, rate_,
                                                           static_cast<std::size_t>(kBlock))) {
    for (int c = 0; c < 2; ++c) {
        in_[c].assign(kBlock, 0.0f);
        outPlanar_[c].assign(kBlock, 0.0f);
    }
    ring_.assign(kRingFrames * 2, 0.0f);
    scratch_.assign(static_cast<std::size_t>(kBlock) * 2, 0.0f);
    Seek(0);
    StretchFeeder::Get().Add(this);
}

StretchedPlayback::~StretchedPlayback() {
    StretchFeeder::Get().Remove(this);
}

int StretchedPlayback::ahead() const {
    return static_cast<int>(written_.load(std::memory_order_acquire) -
                            read_.load(std::memory_order_acquire));
}

void StretchedPlayback::Seek(int64_t clipFrame) {
    std::lock_guard<std::mutex> guard(work_);
    // What was stretched ahead belongs to the old place.
    read_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
    stretcher_->Reset();
    // The lead-in the stretcher wants comes from the clip itself where there is some, so a
    // seek into the middle of a song starts without a fade-in.
    feedFrame_ = clipFrame - static_cast<int64_t>(stretcher_->StartPad());
    dropFrames_ = stretcher_->StartDelay();
    runFrames_ = 0;
    inKeptRun_ = clipFrame == keptFrom_;
    if (inKeptRun_ && keptFrames_ < kKeptFrames)
        keptFrames_ = 0; // kept from the start of this run on
    if (inKeptRun_ && keptFrames_ == kKeptFrames) {
        // Back at the kept place: its first frames are in the ring at once, and the stretcher
        // starts again behind them (what it makes of them is dropped).
        PutInRing(kept_.data(), kKeptFrames);
        dropFrames_ += static_cast<std::size_t>(kKeptFrames);
        runFrames_ = kKeptFrames;
    }
}

void StretchedPlayback::KeepStart(int64_t clipFrame) {
    std::lock_guard<std::mutex> guard(work_);
    if (clipFrame != keptFrom_) {
        keptFrom_ = clipFrame;
        keptFrames_ = 0;
        inKeptRun_ = false;
        if (clipFrame >= 0 && kept_.empty())
            kept_.assign(static_cast<std::size_t>(kKeptFrames) * 2, 0.0f);
    }
}

void StretchedPlayback::SeekAhead(int64_t clipFrame, const std::shared_ptr<const AudioClip> &clip) {
    // The clip first, so that the seek never puts another clip's kept start in the ring; what
    // the feeding thread stretches of it meanwhile, from the old place, the seek drops.
    {
        std::lock_guard<std::mutex> guard(work_);
        if (clip_ != clip) {
            clip_ = clip;
            held_.reset();
            keptFrames_ = 0; // kept from another clip
        }
    }
    Seek(clipFrame);
    StretchFeeder::Get().Wake();
}

void StretchedPlayback::Feed(const AudioClip &clip, std::size_t frames) {
    frames = std::min<std::size_t>(frames, kBlock);
    const int64_t length = clip.frameCount();
    const float *sf = clip.floatData();
    AudioClip::Run16 run;
    int64_t runFrom = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const int64_t f = feedFrame_ + static_cast<int64_t>(i);
        float l = 0.0f;
        float r = 0.0f;
        if (f >= 0 && f < length && sf != nullptr) {
            l = sf[static_cast<std::size_t>(f) * 2];
            r = sf[static_cast<std::size_t>(f) * 2 + 1];
        } else if (f >= 0 && f < length) {
            // 16-bit, held whole or a block at a time: a new run where the last one ends.
            if (f >= runFrom + run.frames) {
                run = clip.Frames16(f, held_);
                runFrom = f;
            }
            if (f < runFrom + run.frames) {
                const auto at = static_cast<std::size_t>(f - runFrom) * 2;
                l = static_cast<float>(run.samples[at]) * AudioClip::kFrom16Bit;
                r = static_cast<float>(run.samples[at + 1]) * AudioClip::kFrom16Bit;
            }
        }
        in_[0][i] = l;
        in_[1][i] = r;
    }
    const float *planes[2] = {in_[0].data(), in_[1].data()};
    stretcher_->Process(planes, frames); // a one-channel stretcher reads the left side only
    feedFrame_ += static_cast<int64_t>(frames);
}

int StretchedPlayback::TakeAhead(float *out, int frames, float gain) {
    const uint64_t from = read_.load(std::memory_order_relaxed);
    const uint64_t until = written_.load(std::memory_order_acquire);
    const int n = static_cast<int>(std::min<uint64_t>(until - from, static_cast<uint64_t>(frames)));
    for (int i = 0; i < n; ++i) {
        const std::size_t at =
            static_cast<std::size_t>((from + static_cast<uint64_t>(i)) % kRingFrames) * 2;
        out[i * 2] += ring_[at] * gain;
        out[i * 2 + 1] += ring_[at + 1] * gain;
    }
    read_.store(from + static_cast<uint64_t>(n), std::memory_order_release);
    return n;
}

void StretchedPlayback::Render(const AudioClip &clip, float *out, int frames, float gain) {
    int done = 0;
    if (clip_.get() == &clip)
        done = TakeAhead(out, frames, gain);
    if (done < frames) {
        // Short of frames (a seek, or the feeding thread behind): the rest is stretched here,
        // after whatever the feeding thread finishes meanwhile.
        std::lock_guard<std::mutex> guard(work_);
        if (clip_.get() != &clip) {
            read_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
            clip_ = clip.weak_from_this().lock();
            keptFrames_ = 0; // kept from another clip
        }
        done += TakeAhead(out + static_cast<std::size_t>(done) * 2, frames - done, gain);
        inPlace_.fetch_add(frames - done);
        Stretch(clip, out + static_cast<std::size_t>(done) * 2, frames - done, gain, true);
    }
    if (clip_)
        StretchFeeder::Get().Wake();
}

void StretchedPlayback::FeedAhead() {
    // A block at a time, letting go of the stretcher in between: a mixer that wants it (after
    // a seek) waits for one block's stretching at most.
    for (;;) {
        std::unique_lock<std::mutex> guard(work_, std::try_to_lock);
        if (!guard.owns_lock() || !clip_)
            return;
        if (dropFrames_ > 0) {
            // What the stretcher owes before the run's next frame (its delay, and frames the
            // ring already has from the kept place) is worked off at once, room or not.
            DropAhead(*clip_);
            continue;
        }
        const uint64_t from = written_.load(std::memory_order_relaxed);
        const int want =
            kAheadFrames - static_cast<int>(from - read_.load(std::memory_order_acquire));
        if (want < kBlock)
            return;
        Stretch(*clip_, scratch_.data(), kBlock, 1.0f, false);
        PutInRing(scratch_.data(), kBlock);
    }
}

void StretchedPlayback::PutInRing(const float *stereo, int frames) {
    const uint64_t from = written_.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        const std::size_t at =
            static_cast<std::size_t>((from + static_cast<uint64_t>(i)) % kRingFrames) * 2;
        ring_[at] = stereo[static_cast<std::size_t>(i) * 2];
        ring_[at + 1] = stereo[static_cast<std::size_t>(i) * 2 + 1];
    }
    written_.store(from + static_cast<uint64_t>(frames), std::memory_order_release);
}

void StretchedPlayback::DropAhead(const AudioClip &clip) {
    float *planes[2] = {outPlanar_[0].data(), outPlanar_[1].data()};
    std::size_t dropped = 0;
    while (dropFrames_ > 0 && dropped < static_cast<std::size_t>(kBlock)) {
        const std::size_t available = stretcher_->Available();
        if (available == 0) {
            const std::size_t wanted = stretcher_->SamplesRequired();
            Feed(clip, wanted > 0 ? wanted : 256);
            continue;
        }
        const std::size_t n =
            std::min({available, dropFrames_, static_cast<std::size_t>(kBlock) - dropped});
        const std::size_t got = stretcher_->Retrieve(planes, n);
        dropFrames_ -= got;
        dropped += got;
    }
}

void StretchedPlayback::Stretch(const AudioClip &clip, float *out, int frames, float gain,
                                bool add) {
    int done = 0;
    float *planes[2] = {outPlanar_[0].data(), outPlanar_[1].data()};
    while (done < frames) {
        const std::size_t available = stretcher_->Available();
        if (available == 0) {
            const std::size_t wanted = stretcher_->SamplesRequired();
            Feed(clip, wanted > 0 ? wanted : 256);
            continue;
        }
        if (dropFrames_ > 0) {
            const std::size_t n = std::min({available, dropFrames_, std::size_t{kBlock}});
            dropFrames_ -= stretcher_->Retrieve(planes, n);
            continue;
        }
        const std::size_t n = std::min(
            {available, static_cast<std::size_t>(frames - done), static_cast<std::size_t>(kBlock)});
        const std::size_t got = stretcher_->Retrieve(planes, n);
        if (channels_ == 1)
            std::copy(outPlanar_[0].begin(),
                      outPlanar_[0].begin() + static_cast<std::ptrdiff_t>(got),
                      outPlanar_[1].begin());
        // The first frames of a run from the kept place are kept, once.
        if (inKeptRun_ && keptFrames_ < kKeptFrames && runFrames_ == keptFrames_) {
            const auto keep = std::min(got, static_cast<std::size_t>(kKeptFrames - keptFrames_));
            for (std::size_t i = 0; i < keep; ++i) {
                kept_[(static_cast<std::size_t>(keptFrames_) + i) * 2] = outPlanar_[0][i];
                kept_[(static_cast<std::size_t>(keptFrames_) + i) * 2 + 1] = outPlanar_[1][i];
            }
            keptFrames_ += static_cast<int>(keep);
        }
        runFrames_ += static_cast<int64_t>(got);
        float *d = out + static_cast<std::size_t>(done) * 2;
        if (!add) {
            for (std::size_t i = 0; i < got; ++i) {
                d[i * 2] = outPlanar_[0][i];
                d[i * 2 + 1] = outPlanar_[1][i];
            }
        } else if (gain != 0.0f) {
            for (std::size_t i = 0; i < got; ++i) {
                d[i * 2] += outPlanar_[0][i] * gain;
                d[i * 2 + 1] += outPlanar_[1][i] * gain;
            }
        }
        done += static_cast<int>(got);
    }
}

} // namespace Engine
