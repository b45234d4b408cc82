// Converts sound at any rate to the mixer's 48 kHz on an exact time line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Platform {

// A band-limited (Kaiser-windowed sinc) resampler whose output frame j sounds like input
// frame j * fromRate / 48000, worked out in whole numbers: however the input is cut into
// pieces, and wherever a run starts, the same input gives the same output frames, so a song
// plays at its own speed to the last sample and parts of it can be converted apart (on
// several threads) and laid side by side.
//
// Mono or stereo in (interleaved floats), stereo out (mono copied to both sides). Input
// before the first frame given and after the last is silence.
class AudioResampler final {
public:
    static constexpr int kOutputRate = 48000;
    static constexpr int kMinRate = 1000;
    static constexpr int kMaxRate = 384000;

    AudioResampler(int fromRate, int channels);
    ~AudioResampler();
    AudioResampler(const AudioResampler &) = delete;
    AudioResampler &operator=(const AudioResampler &) = delete;

    // False for a rate outside kMinRate..kMaxRate or channels other than 1 and 2.
    bool ok() const { return ok_; }

    // The output frames a stream of inputFrames gives in all (its length at 48 kHz, rounded).
    static int64_t OutputLength(int64_t inputFrames, int fromRate);
    // The input frame at or just before the place output frame `outputFrame` sounds.
    static int64_t InputAt(int64_t outputFrame, int fromRate);
    // The first output frame that sounds at or after input frame `inputFrame`.
    static int64_t FirstOutputAt(int64_t inputFrame, int fromRate);
    // How many input frames before and after its place an output frame listens to: a part
    // converted on its own needs this much of the input either side of it.
    int64_t reach() const { return half_; }

    // Starts a run whose input begins at input frame `firstInput` (input before it counts as
    // silence) and whose output goes from frame `firstOutput` up to `endOutput` (negative:
    // to the end of the input, known at Finish). A new converter starts at 0, 0, -1.
    void Begin(int64_t firstInput, int64_t firstOutput, int64_t endOutput);
    // Takes the next `frames` input frames and appends the output frames now complete
    // (interleaved stereo).
    void Put(const float *interleaved, std::size_t frames, std::vector<float> &stereoOut);
    // The input has ended: appends the rest of the output up to its end.
    void Finish(std::vector<float> &stereoOut);

private:
    void Produce(std::vector<float> &out);
    void Compact();

    bool ok_ = false;
    int fromRate_ = 0;
    int channels_ = 0;
    // Output frame j sits at input position j * step_ / phases_ (the reduced ratio).
    int64_t step_ = 1;
    int64_t phases_ = 1;
    int64_t half_ = 0; // taps either side: taps_ = 2 * half_
    int64_t taps_ = 0;
    int64_t rows_ = 0; // filter rows tabulated (phases_, or fewer for awkward rates)
    std::vector<float> table_;
    // Input kept: frames [histStart_, histStart_ + hist_[0].size()), one vector a channel.
    std::vector<float> hist_[2];
    int64_t histStart_ = 0;
    int64_t next_ = 0; // the next output frame
    int64_t end_ = -1;
};

} // namespace Engine::Platform
