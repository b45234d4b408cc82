// A clip played at another speed with its pitch kept: what the mixer uses for a voice whose
// rate is not 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

namespace Platform {
class TimeStretcher;
}

class AudioClip;

// Output frame k of a run started at clip frame `from` sounds like clip frame
// from + k * rate, exactly on that line (the stretcher's own delay is taken out), so a voice
// can report its clip position from the frames it has mixed, and two voices started on the
// same sample at the same rate stay together.
//
// A clip whose two sides are the same (a song's voices, one channel in its file) is stretched
// as that one channel: the same frames as stretching both sides, at half the work.
//
// The stretching is done ahead on a thread of its own (one for every playback), into a ring
// of stretched frames that Render takes from, so the mixer only copies; when the ring is
// short (just after a seek) Render stretches the rest itself. The frames are the same either
// way: the stretcher is fed and read in the same order whoever drives it.
class StretchedPlayback final {
public:
    // The rates a voice may play at.
    static constexpr double kMinRate = 0.5;
    static constexpr double kMaxRate = 1.5;
    // The most frames one Render call takes at a time (longer calls are split).
    static constexpr int kBlock = 1024;

    // channels: 2, or 1 for clips whose sides are the same (AudioClip::mono).
    explicit StretchedPlayback(double rate, int channels = 2);
    ~StretchedPlayback();
    StretchedPlayback(const StretchedPlayback &) = delete;
    StretchedPlayback &operator=(const StretchedPlayback &) = delete;

    double rate() const { return rate_; }
    int channels() const { return channels_; }

    // Frames stretched ahead at most, and in one go by the feeding thread.
    static constexpr int kAheadFrames = 4096;

    // The next Render starts at this clip frame (allocates nothing: safe on the mixing
    // thread).
    void Seek(int64_t clipFrame);
    // Seek, and the feeding thread starts stretching the clip from there at once, so the
    // first Render after it (a start, a loop's seek) finds its frames ready rather than
    // stretching them itself.
    void SeekAhead(int64_t clipFrame, const std::shared_ptr<const AudioClip> &clip);
    // A place the playback is sent back to again and again (a practice loop's start): the
    // first kKeptFrames stretched from there are kept, and a later Seek there puts them in
    // the ring at once while the stretcher starts again behind them, so the mixer never
    // waits for that start (a tenth of a second of stretching sped up). Negative: none.
    void KeepStart(int64_t clipFrame);
    static constexpr int kKeptFrames = 4096;
    // Adds `frames` stretched frames of the clip, times gain, into out (interleaved stereo).
    // Past the clip's end it renders silence (the stretcher's tail, then nothing).
    // A one-channel playback plays the left side on both.
    void Render(const AudioClip &clip, float *out, int frames, float gain);
    // Frames stretched ahead and waiting in the ring (benches wait for the feeding thread).
    int ahead() const;
    // Frames Render had to stretch itself (on the mixing thread, under the mixer's lock)
    // since the playback was made.
    int64_t framesStretchedInPlace() const { return inPlace_.load(); }

private:
    friend class StretchFeeder;
    void Feed(const AudioClip &clip, std::size_t frames);
    // Adds (or with `add` false, writes) `frames` newly stretched frames into out
    // (interleaved stereo); under work_.
    void Stretch(const AudioClip &clip, float *out, int frames, float gain, bool add);
    // Takes up to `frames` ring frames into out; how many it took.
    int TakeAhead(float *out, int frames, float gain);
    // Appends interleaved stereo frames to the ring; under work_.
    void PutInRing(const float *stereo, int frames);
    // Works off up to a block of the frames to drop; under work_.
    void DropAhead(const AudioClip &clip);
    // The feeding thread's turn: tops the ring up if it can have the stretcher now.
    void FeedAhead();

    double rate_;
    int channels_;
    std::unique_ptr<Platform::TimeStretcher> stretcher_;
    int64_t feedFrame_ = 0;
    std::size_t dropFrames_ = 0;
    std::vector<float> in_[2];
    std::vector<float> outPlanar_[2];
    // The block of a streamed clip being read.
    std::shared_ptr<const std::vector<int16_t>> held_;
    // The stretcher and everything above is used by whoever holds work_.
    std::mutex work_;
    std::shared_ptr<const AudioClip> clip_; // what the feeding thread stretches
    // The ring: frames [read_, written_) stretched ahead, in order, as stereo; the mixer reads,
    // whoever holds work_ writes.
    std::vector<float> ring_;
    std::atomic<uint64_t> read_{0};
    std::atomic<uint64_t> written_{0};
    std::vector<float> scratch_;
    std::atomic<int64_t> inPlace_{0};
    // The kept place and its first frames (KeepStart), under work_: kept_ holds keptFrames_
    // of them; runFrames_ counts the frames stretched since the last Seek.
    int64_t keptFrom_ = -1;
    std::vector<float> kept_;
    int keptFrames_ = 0;
    bool inKeptRun_ = false;
    int64_t runFrames_ = 0;
};

} // namespace Engine
