// What a practice run changes in the gameplay scene: where the song starts, which notes
// come, the rate of both tracks, the loop, and the mark on screen.
#pragma once

#include "gameplay/PlaySession.h"

#include <string>

namespace Engine {
class Transform;
}

namespace Marrowbeat {

// A practice run as the gameplay scene plays it (PracticeSession holds the choice).
class PracticePlay final : public PlaySession {
public:
    // The lead-in before the chosen section: two beats of the music before it.
    static constexpr double kLeadInBeats = 2.0;
    // How long after the loop's end the loop goes back: the late end of the hit window, so
    // the loop's last note can still be hit late.
    static constexpr double kLoopTailMs = 135.0;

    // The practice choice is checked against the chart's sections and the practised part
    // worked out. False with the reason when it does not fit (the song does not start).
    bool ChartRead(const std::string &chartText, const ZibSong &song, std::string &error) override;
    Refusal RefusalWords() const override;
    // Only the notes of the practised sections are played.
    bool KeepsNote(double timeMs) const override;
    // The count-in beats at the practice rate (its tempo slowed or quickened with the music
    // that follows it).
    void BeforeCountIn() override;
    // Both tracks at the practice rate, from the lead-in of the chosen section, and the song
    // clock at that place.
    void BeforeMusicStarts(LoadSong &song) override;
    // At the end of the loop, back to its start with its notes.
    void Frame(LoadSong &song) override;
    // Health stops at its minimum: no game over.
    bool DefeatEndsSong() const override { return false; }
    // The offsets are delays of real time: at a rate other than 1 the note clock runs
    // faster or slower than real time, and so do they in it.
    void Offsets(float &audioOffsetMs, float &visualOffsetMs) const override;
    // Nothing of a practice run is kept, and it has no results (it goes back to the menu).
    bool KeepsStats() const override { return false; }
    bool ShowsResults() const override { return false; }

    // The "PRACTICE" mark with the rate, on the gameplay canvas.
    static void BuildMark(Engine::Transform &canvas);

    // The practised part on the note clock (chart ms): from, and where the loop ends (0 when
    // there is no loop); the clip position (s) the music starts from.
    double fromMs() const;
    double loopEndMs() const;
    double musicStartSeconds() const;

private:
    struct Part {
        int section = 0; // 0-based
        double fromMs = 0.0;
        double loopEndMs = 0.0;
        double startSeconds = 0.0;
        // The song clock at the music's start: the tempo in force and the beat and step
        // counts.
        float bpmBefore = 0.0f;
        float bpmAt = 0.0f;
        int leadSteps = 0;
        int loops = 0;
    };
    void PlaceSongClock() const;
    Part part_;
};

} // namespace Marrowbeat
