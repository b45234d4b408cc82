// An optional line-per-event record of a song's judgements, for chart makers and tests.
#pragma once

#include "gameplay/JudgedNote.h"
#include "gameplay/PressTime.h"
#include "gameplay/Rating.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowbeat {

// Off unless a file is opened (`--judgement-log FILE`). Each line is one event:
//   hit side=1 lane=2 hold=0 strum=1200 at=1203 press=4553 rating=Sick score=10 combo=1 hp=55
//   hit side=1 lane=2 hold=1 strum=1325 at=1330 release=4680 score=10 combo=1 hp=55
//   miss side=1 lane=0 hold=0 placeholder=0 strum=1500 at=1636 score=5 combo=0 hp=50
// at= is the note clock the event was judged at. Events made by a press carry press=, a
// hold piece taken up to the moment its lane was let go carries release=: that moment on
// the engine clock, the time line of input scripts; at= is then the note clock at that same
// moment. Hold pieces are not rated (no rating=). A press that found no note (placeholder=1)
// names the lane pressed.
//   start | zero clock=<engine ms at the stopwatch's zero> | pause stopwatch=... inst=...
//   score=.. combo=.. hp=.. | resume ... | end | stats <path> | gameover weekDead=...
// Lines are flushed at once, so the file is complete even if the game is stopped.
class JudgementLog final {
public:
    // Starts a new file (replacing one left from an earlier run); false if it cannot open.
    static bool Open(const std::string &path);
    static void Close();
    static bool isOpen();
    static void Write(std::string_view line);
    // tally: the counters after the event (" score=.. combo=.. hp=..") or empty.
    // elapsedMs is the note clock the event was judged at; for an event made by a press
    // (or a release) that is the note clock at the press's own moment, and the line also
    // carries that moment on the engine clock: " press=<ms>" (to the microsecond).
    // rating: none for a hold piece; release: `press` is the moment a lane was let go.
    static void Hit(const JudgedNote &note, std::int64_t elapsedMs, std::optional<Rating> rating,
                    const std::string &tally, const PressTime *press = nullptr,
                    bool release = false);
    static void Miss(const JudgedNote &note, std::int64_t elapsedMs, const std::string &tally,
                     const PressTime *press = nullptr);
    // " press=4501" or " press=4501.25": an engine clock moment in ms (" release=..." with
    // the word given).
    static std::string PressField(const PressTime *press, const char *word = "press");
    static const char *RatingName(Rating rating);
};

} // namespace Marrowbeat
