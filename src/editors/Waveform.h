// The loudness of a song over time, for drawing its waveform behind a chart: the highest
// sample of every 5 ms of the clip, worked out once.
#pragma once

#include <vector>

namespace Engine {
class AudioClip;
}

namespace Marrowbeat {

class Waveform final {
public:
    static constexpr double kBucketMs = 5.0;

    Waveform() = default;
    // From a clip that has loaded (an empty waveform otherwise).
    explicit Waveform(const Engine::AudioClip &clip);

    bool empty() const { return peaks_.empty(); }
    // The highest sample (0 to 1) between two times of the clip, in milliseconds.
    float Peak(double fromMs, double toMs) const;

private:
    std::vector<float> peaks_;
};

} // namespace Marrowbeat
