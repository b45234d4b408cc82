// The replay of the play that runs now: recorded while the player plays, or watched.
#pragma once

#include "gameplay/PressTime.h"
#include "replay/ReplayFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

class ReplaySession final {
public:
    ReplaySession() = delete;

    // How many replays of one song are kept; the oldest go first.
    static constexpr std::size_t kKeptPerSong = 50;

    // Reads a replay to watch with the next song; false with "FILE: line N: why".
    static bool LoadForWatching(const std::string &path, std::string &error);
    // A replay given on the command line: refusals end the program with exit code 2.
    static void SetFromCommandLine(bool on);
    static bool fromCommandLine();
    // Watching one now (or about to, once its song starts).
    static bool watching();
    static const ReplayData &watched();
    // Back to normal play (the song ended, was left, or the watch was refused).
    static void StopWatching();

    // The recorded settings, applied as the gameplay scene is built (watching only).
    static void ApplySettings();

    // The chart of the song that starts: recording begins, or the watched replay's chart
    // hash is checked; false with the refusal when it differs.
    static bool OnChart(const std::string &chartBytes, std::string &error);
    // A frame whose presses are judged now begins, at this note clock.
    static void BeginFrame(std::int64_t noteMs);
    // A press (down) or release of a lane (bank 0 or 1, lane 0-3) as judgement took it; bank
    // 2 the lane buttons; banks 3-5 the same while the song is paused (lanes 12-23).
    static void Record(int bank, int lane, bool down, const PressTime &at);
    // A lane button's press or release (lane 0-3), judged as it came: it belongs to the next
    // frame whose keys are judged (BeginFrame), or to the song's end.
    static void RecordTouch(int lane, bool down, const PressTime &at);
    // The song ended ("finished") or was lost ("failed"): the recording is written.
    static void OnSongEnd(const char *result);
    // The song was left without ending (quit, restart): nothing is written.
    static void Abandon();

    // Watching: the recorded events of a bank up to this note clock, in order.
    static void TakeUntil(int bank, std::int64_t noteMs, std::vector<ReplayEvent> &out);
    // Watching: the lane buttons' events of the frames up to this one (its note clock).
    static void TakeTouchesUntil(std::int64_t frameMs, std::vector<ReplayEvent> &out);
    // Watching: what changed while the song was paused before this frame (lanes 12-23).
    static void TakePausedBefore(std::int64_t frameMs, std::vector<ReplayEvent> &out);
    // Engine clock ns of a recorded event on this run (its distance from the note clock's zero).
    static std::int64_t EngineNs(const ReplayEvent &event);
    static void SetZeroNs(std::int64_t ns);

    // Whether the last recording's file could not be written (a full disk, a bad folder).
    static bool saveFailed();
    // The file written for the last recording ("" if none, or once another play began).
    static const std::string &lastWritten();
    // The replay of the play that just ended: the file being watched, or the one its
    // recording wrote ("" when there is none: bot play, or the file could not be written).
    static std::string ReplayOfThisPlay();
    // replays/<song>/ in the data folder, or nothing when the name is not a plain one.
    static std::optional<std::string> SongFolder(const std::string &song);
    // The replay files of a song, newest first.
    static std::vector<std::string> ListFor(const std::string &song);

    // Disables recording (practice, bot play).
    static bool recording();
};

} // namespace Marrowbeat
