// Changes the speed of sound without changing its pitch (Rubber Band, in real-time mode).
#pragma once

#include <cstddef>
#include <memory>

namespace Engine::Platform {

// A streaming stretcher: planar float channels go in, the same sound at `rate` times its
// speed (0.5 plays twice as long) comes out, at the same pitch. It holds some sound back
// (StartDelay) and wants some lead-in before the first frame that matters (StartPad); feed
// that much before the position and drop the first StartDelay frames of output, and output
// frame k then sounds like input frame k * rate.
class TimeStretcher final {
public:
    // rate: 0.25 to 4; maxBlock: the most frames Process and Retrieve are ever given at once.
    TimeStretcher(int sampleRate, int channels, double rate, std::size_t maxBlock);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher &) = delete;
    TimeStretcher &operator=(const TimeStretcher &) = delete;

    double rate() const { return rate_; }
    int channels() const { return channels_; }
    // Back to its state when made (a seek); allocates nothing.
    void Reset();
    std::size_t StartPad() const;
    std::size_t StartDelay() const;
    // Input frames it wants before it can give more output (at most maxBlock).
    std::size_t SamplesRequired() const;
    // input: one pointer per channel, `frames` each.
    void Process(const float *const *input, std::size_t frames);
    std::size_t Available() const;
    // output: one pointer per channel; returns the frames written (at most `frames`).
    std::size_t Retrieve(float *const *output, std::size_t frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double rate_;
    int channels_;
    std::size_t maxBlock_;
};

} // namespace Engine::Platform
