/*
 * Keeps the song clock in static state shared by the whole process. SetTempo derives the beat and
 * step lengths, and SetSongTime compares the playback position with the last counted beat and
 * step, moves the counters and raises the events. Initialize has to come first: while the lengths
 * are still zero, each call with a positive position would count a beat and a step.
 */
#include "core/Songdata.h"

#include "chart/HoldPieces.h"
#include "engine/audio/AudioSource.h"

namespace Marrowbeat {

float Songdata::bpm = 0.0f;
float Songdata::crotchet = 0.0f;
float Songdata::stepCrotchet = 0.0f;
float Songdata::susStepCrotchet = 0.0f;
float Songdata::songPosition = 0.0f;
float Songdata::lastHit = 0.0f;
float Songdata::lastHitB = 0.0f;
int32_t Songdata::beatNumber = 0;
int32_t Songdata::barNumber = 0;
int32_t Songdata::currSection = 0;
bool Songdata::changeSection = false;
Songdata::BeatEvent Songdata::OnBeat;
Songdata::SectionEvent Songdata::OnChangeSection;

void Songdata::SetTempo(float _bpm) {
    // Each intermediate is a float, as the clock has always computed it.
    bpm = _bpm;
    // At 120 bpm a beat is 0.5 s and a step 0.125 s. The tempo must not be zero, since it is the
    // divisor.
    float beat = 60.0f / bpm;
    crotchet = beat;
    float step = crotchet * 0.25f;
    stepCrotchet = step;
    susStepCrotchet = HoldPieces::StepMs(bpm);
}

void Songdata::Initialize(float _bpm) {
    SetTempo(_bpm);
    lastHit = 0.0f;
    lastHitB = 0.0f;
    beatNumber = 0;
    barNumber = 0;
    changeSection = false;
    currSection = 0;
    songPosition = 0.0f;
}

void Songdata::ChangeBPM(float _bpm) {
    SetTempo(_bpm);
}

void Songdata::SetSongTime(float positionSeconds) {
    songPosition = positionSeconds;
    float nextBeat = lastHit + crotchet;
    if (songPosition > nextBeat) {
        beatNumber += 1;
        // Subscribers run before lastHit moves, so they see the new beatNumber with the previous
        // beat's time.
        OnBeat.Invoke();
        // Moves by one beat length, not to songPosition, so frame lateness does not add up: with
        // 0.5 s beats, a beat noticed at 0.53 is stored as 0.5.
        lastHit = lastHit + crotchet;
    }
    float nextStep = lastHitB + stepCrotchet;
    if (songPosition > nextStep) {
        barNumber += 1;
        changeSection = true;
        lastHitB = lastHitB + stepCrotchet;
    }
    // barNumber stays on a multiple of 16 over several frames, and starts at 0, which is one too;
    // the flag limits the event to once per counted step, at 16, 32 and so on.
    if (barNumber % 16 == 0 && changeSection) {
        currSection += 1;
        OnChangeSection.Invoke();
        changeSection = false;
    }
}

void Songdata::SetSongTime(const Engine::AudioSource &song) {
    SetSongTime(song.heardTime());
}

void Songdata::ResetThings() {}

} // namespace Marrowbeat
