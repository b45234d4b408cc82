// A recorded play: what was played, the settings that change judgement or display, and every
// lane press and release as judgement took it. The text form is in docs/formats/replay.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

struct ReplayEvent {
    // The first of the lane buttons' lanes.
    static constexpr int kTouchLane = 8;
    // The first of the lanes that changed while the song was paused (12-23: lane 12 + the
    // lane it is, 0-11): they change what is held from the next frame on and judge nothing.
    static constexpr int kPausedLane = 12;

    // 0-3: the primary keys' lanes, 4-7: the secondary keys' (the game judges each bank on
    // its own, so a replay keeps them apart), 8-11: the on-screen lane buttons' (a finger or
    // the mouse; judged as the pointer events arrive, before the frame's keys).
    int lane = 0;
    bool down = false;
    // The note clock at the moment, in whole ms, as judgement read it.
    std::int64_t noteMs = 0;
    // The same moment on the engine clock, in ns after the note clock's zero.
    std::int64_t sinceZeroNs = 0;
    // The note clock of the frame that judged it and of the frame before (notes are given
    // up as lost at frame times, so re-judging needs them). A lane button's press or
    // release belongs to the first frame whose keys are judged after it.
    std::int64_t frameMs = 0;
    std::int64_t prevFrameMs = 0;
};

struct ReplayData {
    // What this game writes; it reads 1 (no lane button events) and 2 (no changes while
    // paused) too.
    static constexpr int kVersion = 3;

    std::string song;
    // "easy", "normal" or "hard".
    std::string difficulty;
    // ChartHash of the chart's bytes.
    std::string chartHash;
    int audioOffset = 0;
    int visualOffset = 0;
    bool ghostTapping = false;
    int scrollSpeedTenths = 0;
    bool downscroll = false;
    bool playAsEnemy = false;
    // "finished" or "failed".
    std::string result = "finished";
    // The play's own counters at its end, for lists of replays (version 2; re-judging does
    // not read them): score, Sick hits and judged notes (the accuracy's two counts).
    int score = 0;
    int sickHits = 0;
    int judged = 0;
    // The note clock of the last frame of the play.
    std::int64_t lastFrameMs = 0;
    std::vector<ReplayEvent> events;
};

class ReplayFile final {
public:
    ReplayFile() = delete;

    // "fnv1a64:" and 16 hex digits of the bytes.
    static std::string ChartHash(std::string_view bytes);

    static std::string Write(const ReplayData &replay);
    // The replay in text; on failure false with error "line N: why" (the line of the file
    // where reading stopped; a file cut short names the line after its last one).
    static bool Parse(std::string_view text, ReplayData &out, std::string &error);

    // A song name usable as one folder name: not empty, no path separator, not "." or "..",
    // no control character.
    static bool IsPlainName(std::string_view name);
};

} // namespace Marrowbeat
