// A clip played at another speed with its pitch kept: what the mixer uses for a voice whose
// rate is not 1.
#pragma once

#include <cstdint>
#include <memory>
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
class StretchedPlayback final {
public:
    // The rates a voice may play at.
    static constexpr double kMinRate = 0.5;
    static constexpr double kMaxRate = 1.5;
    // The most frames one Render call takes at a time (longer calls are split).
    static constexpr int kBlock = 1024;

    explicit StretchedPlayback(double rate);
    ~StretchedPlayback();
    StretchedPlayback(const StretchedPlayback &) = delete;
    StretchedPlayback &operator=(const StretchedPlayback &) = delete;

    double rate() const { return rate_; }

    // The next Render starts at this clip frame (allocates nothing: safe on the mixing
    // thread).
    void Seek(int64_t clipFrame);
    // Adds `frames` stretched frames of the clip, times gain, into out (interleaved stereo).
    // Past the clip's end it renders silence (the stretcher's tail, then nothing).
    void Render(const AudioClip &clip, float *out, int frames, float gain);

private:
    void Feed(const AudioClip &clip, std::size_t frames);

    double rate_;
    std::unique_ptr<Platform::TimeStretcher> stretcher_;
    int64_t feedFrame_ = 0;
    std::size_t dropFrames_ = 0;
    std::vector<float> in_[2];
    std::vector<float> outPlanar_[2];
    // The block of a streamed clip being read.
    std::shared_ptr<const std::vector<int16_t>> held_;
};

} // namespace Engine
