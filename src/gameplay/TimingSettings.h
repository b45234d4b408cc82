// The player's two timing offsets in the settings store: "audioOffset" and "visualOffset".
#pragma once

namespace Marrowbeat {

// Whole milliseconds, -300 to +300, 0 when absent. The audio offset is added to the
// timing difference of every press and hold (Player::inputOffset): +20 means the player
// hears the music 20 ms late, so presses are taken as 20 ms earlier. The visual offset is
// added to every note's time where notes are drawn (Player::visualOffset): +20 draws each
// note 20 ms later.
class TimingSettings final {
public:
    TimingSettings() = delete;

    static constexpr const char *kAudioOffsetKey = "audioOffset";
    static constexpr const char *kVisualOffsetKey = "visualOffset";
    static constexpr int kMinOffsetMs = -300;
    static constexpr int kMaxOffsetMs = 300;

    // The stored value; one of another type or out of range reads as 0, with a log line.
    static int AudioOffsetMs();
    static int VisualOffsetMs();
    // Stores the value brought into range, saves the store, and returns what was stored.
    static int SetAudioOffsetMs(int ms);
    static int SetVisualOffsetMs(int ms);
    static int Clamp(int ms);
    // "+12 ms", "-5 ms", "0 ms".
    static const char *Sign(int ms) { return ms > 0 ? "+" : ""; }
};

} // namespace Marrowbeat
