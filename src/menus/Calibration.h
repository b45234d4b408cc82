// The Calibrate screen: a steady click at 120 beats a minute, 16 presses on the beat, and
// the median of how late they were proposed as the audio offset.
#pragma once

#include "engine/scene/Component.h"

#include <optional>
#include <vector>

namespace Engine {
class AudioSource;
class Image;
class Text;
} // namespace Engine

namespace Marrowbeat {

class Calibration final : public Engine::Component {
public:
    static constexpr int kCountIn = 4;  // clicks to listen to first (higher pitched)
    static constexpr int kBeats = 16;   // clicks to press on
    static constexpr int kBeatMs = 500; // 120 beats a minute
    static constexpr int kFirstClickMs = 500;

    Engine::AudioSource *clicks = nullptr;
    Engine::Text *status = nullptr;
    Engine::Text *result = nullptr;
    // The beat to see (for a player without sound): a lamp that flashes on every click as
    // it is heard, and one dot per click, lit once its click has come (the count-in's in the
    // accent colour, a click pressed on in green).
    Engine::Image *lamp = nullptr;
    std::vector<Engine::Image *> dots;

    void Start() override;
    void Update() override;

    // The proposal from the presses' errors (ms, late positive): the median, rounded to a
    // whole millisecond and kept within the setting's range, and the spread (the median
    // distance of the presses from it). Nothing with fewer than half the beats pressed.
    struct Proposal {
        int offsetMs = 0;
        int spreadMs = 0;
        int presses = 0;
    };
    static std::optional<Proposal> Propose(const std::vector<float> &errorsMs);
    // The error of a press at clip time `ms` against its nearest click to press on, or
    // nothing when it is not within half a beat of one.
    static std::optional<float> ErrorOf(double ms);
    // At clip time `ms` (as heard): the last click that has come (0 the first count-in
    // click), or -1 before the first; and the lamp's brightness, 1 on a click fading to 0
    // over kFlashMs.
    static constexpr double kFlashMs = 150.0;
    static int ClickReached(double ms);
    static float LampAt(double ms);

    // The options entry whose page opened this screen (Timing), to go back to; -1 when
    // the screen was started on its own.
    static inline int fromOptionsEntry = -1;

private:
    // Escape, or the offset taken: back to the page that opened the screen.
    void BackToTiming();
    void Begin();
    void Show();
    void ShowBeat();
    std::vector<float> errors_;
    std::vector<bool> taken_;
    std::optional<Proposal> proposal_;
    bool done_ = false;
    bool announced_ = false;
};

} // namespace Marrowbeat
