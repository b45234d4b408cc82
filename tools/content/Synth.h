// The instruments of the generated music: drums, bass, pads, plucks and the two voices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Marrowbeat::Content {

// A mono or stereo float buffer at the mixer's 48 kHz that instruments add themselves into.
class Synth final {
public:
    static constexpr int kRate = 48000;

    Synth(double seconds, int channels);

    int channels() const { return channels_; }
    size_t frames() const { return frames_; }
    std::vector<float> &data() { return data_; }

    void Kick(double t, float amp);
    void Snare(double t, float amp, uint64_t seed);
    void Hat(double t, float amp, bool open, uint64_t seed);
    void Bass(double t, double dur, double midi, float amp);
    void Pad(double t, double dur, double midi, float amp, float pan);
    void Pluck(double t, double midi, float amp, float pan);
    void Bell(double t, double midi, float amp, float pan);
    void Noise(double t, double dur, float amp, double brightness, uint64_t seed);
    void Sweep(double t, double dur, double midiFrom, double midiTo, float amp);

    // A sung note: sharp onset at `t`, held for `dur` seconds. `voice` 0 is the bright
    // player voice, 1 the low buzzy opponent voice.
    void Voice(double t, double dur, double midi, int voice, float amp);

    // Soft-clips the mix so that loud bars never wrap.
    void Master(float gain);

    static double MidiToHz(double midi);

private:
    void Add(size_t frame, float left, float right);
    size_t FrameAt(double t) const;

    int channels_;
    size_t frames_;
    std::vector<float> data_;
};

} // namespace Marrowbeat::Content
