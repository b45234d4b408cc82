// What a practice run changes in the gameplay scene: where the song starts, which notes
// come, the rate of both tracks, the loop, and the mark on screen.
#pragma once

#include <string>

namespace Engine {
class Transform;
}

namespace Marrowbeat {

class LoadSong;
class ZibSong;

class PracticePlay final {
public:
    PracticePlay() = delete;

    // The lead-in before the chosen section: two beats of the music before it.
    static constexpr double kLeadInBeats = 2.0;
    // How long after the loop's end the loop goes back: the late end of the hit window, so
    // the loop's last note can still be hit late.
    static constexpr double kLoopTailMs = 135.0;

    // The chart of the song that starts: the practice choice is checked against its sections
    // and the practised part worked out. False with the reason when it does not fit (the
    // song does not start). Always true outside practice.
    static bool OnChart(const ZibSong &song, std::string &error);
    // Whether a note at this chart time is played (outside practice every note is).
    static bool KeepsNote(double timeMs);
    // The notes are made: the count-in beats at the practice rate (its tempo slowed or
    // quickened with the music that follows it).
    static void BeforeCountIn();
    // Just before the music starts: both tracks at the practice rate, from the lead-in of
    // the chosen section, and the song clock at that place.
    static void BeforeMusicStarts(LoadSong &song);
    // Each frame: at the end of the loop, back to its start with its notes.
    static void Step(LoadSong &song);
    // Health after a hit or a miss: in practice it stops at its minimum (no game over).
    static void KeepHealth(int &hp);
    // The "PRACTICE" mark with the rate, on the gameplay canvas (practice only).
    static void BuildMark(Engine::Transform &canvas);

    // The practised part on the note clock (chart ms): from, and where the loop ends (0 when
    // there is no loop); the clip position (s) the music starts from.
    static double fromMs();
    static double loopEndMs();
    static double musicStartSeconds();
};

} // namespace Marrowbeat
