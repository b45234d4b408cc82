/*
 * Plays a chosen part of a song at a chosen rate. ChartRead checks the choice against the chart
 * and works out part_, which the later steps rely on, so it has to succeed before them.
 * BeforeCountIn sets the count-in's tempo, BeforeMusicStarts moves the tracks and the song clock
 * to the lead-in, and Frame makes the same jump again once a loop has run out. Section starts and
 * loop ends are chart milliseconds, while the tracks are placed in seconds.
 */
#include "practice/PracticePlay.h"

#include "chart/ZibSong.h"
#include "core/Songdata.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"
#include "practice/PracticeSession.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace Marrowbeat {

// The song clock where the music starts: the lead-in's steps before the section's start,
// so that the section change (and its tempo change, if any) comes on time.
void PracticePlay::PlaceSongClock() const {
    const Part &part = part_;
    // The tempo is the chart's own, without the rate, and replaces the scaled one from
    // BeforeCountIn: the position set below is a place in the clip, and the tracks themselves
    // carry the rate.
    Songdata::ChangeBPM(part.section > 0 ? part.bpmBefore : part.bpmAt);
    const auto start = static_cast<float>(part.startSeconds);
    Songdata::songPosition = start;
    Songdata::lastHit = start;
    Songdata::lastHitB = start;
    Songdata::changeSection = false;
    if (part.section == 0) {
        Songdata::beatNumber = 0;
        Songdata::barNumber = 0;
        Songdata::currSection = 0;
        return;
    }
    // Sixteen steps make a section. For part.section 3 with 8 lead steps this gives step 40 and
    // beat 10, in section 2, so the clock stands halfway through the section before.
    Songdata::barNumber = 16 * part.section - part.leadSteps;
    Songdata::beatNumber = Songdata::barNumber / 4;
    Songdata::currSection = part.section - 1;
}

bool PracticePlay::ChartRead(const std::string & /*chartText*/, const ZibSong &song,
                             std::string &error) {
    Part &part = part_;
    part = Part{};
    const SectionTimes times = SectionTimes::Of(song);
    const PracticeChoice &c = PracticeSession::choice();
    // This must come before the indexing below: it ensures that fromSection, and a loop end other
    // than 0, lie within the chart's sections.
    if (!PracticeSession::CheckAgainst(c, times, error)) {
        return false;
    }
    part.section = c.fromSection - 1;
    const auto s = static_cast<std::size_t>(part.section);
    part.fromMs = times.startMs[s];
    part.bpmAt = times.bpm[s];
    part.bpmBefore = s > 0 ? times.bpm[s - 1] : times.bpm[s];
    if (c.loopToSection != 0) {
        const auto last = static_cast<std::size_t>(c.loopToSection - 1);
        // The loop ends where the section after it starts, or at the chart's end when there is
        // none. With sections of 2000 ms, looping to section 4 reads startMs[4], which is 8000.
        part.loopEndMs = last + 1 < times.startMs.size() ? times.startMs[last + 1] : times.endMs;
    }
    if (part.section > 0) {
        // Two beats (eight steps) of the tempo before the section.
        part.leadSteps = static_cast<int>(kLeadInBeats * 4.0);
        // The lead-in lies in the section before, so its length comes from that tempo: at 120 it
        // is 1000 ms, and a section at 4000 ms starts its music at 3.0 s. The first section has no
        // lead-in and starts at 0.
        const double leadMs = kLeadInBeats * 60000.0 / static_cast<double>(part.bpmBefore);
        part.startSeconds = std::max(0.0, part.fromMs - leadMs) / 1000.0;
    }
    Engine::Log::Info("Practice: section " + std::to_string(c.fromSection) + " at " +
                      std::to_string(static_cast<long long>(part.fromMs)) + " ms, rate " +
                      PracticeSession::RateText(c.rateHundredths));
    return true;
}

PlaySession::Refusal PracticePlay::RefusalWords() const {
    return Refusal{PracticeSession::fromCommandLine() ? "--practice" : "", "practice refused",
                   "This practice cannot start:"};
}

bool PracticePlay::KeepsNote(double timeMs) const {
    const Part &part = part_;
    if (timeMs < part.fromMs) {
        return false;
    }
    // The end is exclusive: a note exactly at loopEndMs belongs to the section after the loop.
    // Without a loop there is no upper bound.
    return part.loopEndMs <= 0.0 || timeMs < part.loopEndMs;
}

void PracticePlay::BeforeCountIn() {
    const Part &part = part_;
    const float bpm = part.section > 0 ? part.bpmBefore : part.bpmAt;
    // 120 at a rate of 0.75 counts in at 90. PlaceSongClock puts the unscaled tempo back when the
    // music starts.
    Songdata::ChangeBPM(bpm * static_cast<float>(PracticeSession::rate()));
}

void PracticePlay::BeforeMusicStarts(LoadSong &song) {
    const Part &part = part_;
    const double rate = PracticeSession::rate();
    for (Engine::AudioSource *track : {song.inst, song.hasVoicesLoaded ? song.voices : nullptr}) {
        if (track == nullptr) {
            continue;
        }
        track->rate = rate;
        // Set while stopped: Play starts from here. Both start on the same sample.
        track->SetTime(static_cast<float>(part.startSeconds));
        // A loop comes back here every time: the sound here stays decoded.
        if (part.loopEndMs > 0.0)
            track->KeepReady(static_cast<float>(part.startSeconds));
    }
    PlaceSongClock();
    const PracticeChoice &c = PracticeSession::choice();
    JudgementLog::Write("practice rate=" + PracticeSession::RateText(c.rateHundredths) +
                        " from=" + std::to_string(c.fromSection) +
                        " at=" + std::to_string(static_cast<long long>(part.fromMs)) + " music=" +
                        std::to_string(static_cast<long long>(part.startSeconds * 1000.0)) +
                        (part.loopEndMs > 0.0
                             ? " loop-end=" + std::to_string(static_cast<long long>(part.loopEndMs))
                             : std::string()));
}

void PracticePlay::Frame(LoadSong &song) {
    Part &part = part_;
    if (part.loopEndMs <= 0.0 || !song.songStarted || song.paused || song.exiting ||
        song.inst == nullptr) {
        return;
    }
    const auto now = static_cast<double>(song.stopwatch.ElapsedMilliseconds());
    // The wait runs past the loop's end: with an end at 8000 the jump comes on the first frame at
    // 8135 or later.
    if (now < part.loopEndMs + kLoopTailMs) {
        return;
    }
    // Both tracks stop, move and start again together, at the end of this frame.
    for (Engine::AudioSource *track : {song.inst, song.hasVoicesLoaded ? song.voices : nullptr}) {
        if (track == nullptr) {
            continue;
        }
        track->Pause();
        track->SetTime(static_cast<float>(part.startSeconds));
        track->UnPause();
    }
    PlaceSongClock();
    song.RefillNotes();
    ++part.loops;
    JudgementLog::Write("practice loop=" + std::to_string(part.loops) +
                        " at=" + std::to_string(static_cast<long long>(now)));
}

void PracticePlay::Offsets(float &audioOffsetMs, float &visualOffsetMs) const {
    // The base fills in both offsets first and they are then scaled in place: 40 ms at a rate of
    // 0.5 becomes 20 ms on the note clock.
    PlaySession::Offsets(audioOffsetMs, visualOffsetMs);
    const auto rate = static_cast<float>(PracticeSession::rate());
    audioOffsetMs *= rate;
    visualOffsetMs *= rate;
}

void PracticePlay::BuildMark(Engine::Transform &canvas) {
    if (!PracticeSession::active()) {
        return;
    }
    // In the bottom right corner, right of the player's lanes in every note layout and clear
    // of the health bar (downscroll mirrors the HUD, not the corners).
    Engine::GameObject &mark =
        MenuWidgets::Node("Practice Mark", &canvas, {1.0f, 0.0f}, {-98.0f, 80.0f}, {180.0f, 56.0f});
    MenuWidgets::AddText(mark, PracticeSession::MarkText(), 18, MenuWidgets::kAccent,
                         static_cast<int>(Engine::TextAnchor::MiddleRight));
}

double PracticePlay::fromMs() const {
    return part_.fromMs;
}
double PracticePlay::loopEndMs() const {
    return part_.loopEndMs;
}
double PracticePlay::musicStartSeconds() const {
    return part_.startSeconds;
}

} // namespace Marrowbeat
