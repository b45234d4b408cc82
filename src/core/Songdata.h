// The process-wide clock of the music that is playing: tempo, beat and step lengths, and
// the beat, step and section counters advanced from the playback position.
#pragma once

#include "core/SongEvent.h"

#include <cstdint>

namespace Engine {
class AudioSource;
}

namespace Marrowbeat {

class Songdata final {
public:
    using BeatEvent = SongEvent;
    using SectionEvent = SongEvent;

    // Every value is a 32-bit float and every sum is rounded to one after each step, so the
    // beat grid lands where the game has always put it.
    static float bpm;             // beats per minute
    static float crotchet;        // seconds per beat
    static float stepCrotchet;    // seconds per step (a quarter beat)
    static float susStepCrotchet; // milliseconds per step, used to cut hold notes
    static float songPosition;    // seconds, as of the last SetSongTime
    static float lastHit;         // seconds: the last counted beat
    static float lastHitB;        // seconds: the last counted step
    static int32_t beatNumber;    // beats counted since Initialize
    static int32_t barNumber;     // steps (not bars) counted since Initialize
    static int32_t currSection;   // sections of 16 steps completed since Initialize
    static bool changeSection;    // a step was counted since the last section change
    static BeatEvent OnBeat;
    static SectionEvent OnChangeSection;

    // Starts a new piece of music at this tempo; subscribers stay subscribed.
    static void Initialize(float _bpm);
    // Changes the tempo mid-song; counters and last beat and step times stay.
    static void ChangeBPM(float _bpm);
    // Advances the clock to a playback position in seconds: at most one beat and one step
    // per call, so after a long frame the counters catch up over the next calls.
    static void SetSongTime(float positionSeconds);
    // The same, from the playback position of the audio source that drives the clock as
    // the listener hears it (so beats fall on the music heard, like the notes).
    static void SetSongTime(const Engine::AudioSource &song);
    // Called when the gameplay scene is about to be reloaded or left; nothing to do.
    static void ResetThings();

private:
    static void SetTempo(float _bpm);
};

} // namespace Marrowbeat
