// What kind of play the gameplay scene runs: the player's own play (recorded for a replay),
// a practice run, or a replay being watched. The gameplay driver and the input handler call
// the hooks below at the moments they name and never ask which kind of play it is; the
// scene builder installs the one in force (scenes/GameplayScene) before the driver starts.
#pragma once

#include "gameplay/LaneEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Marrowbeat {

class LoadSong;
class ZibSong;

class PlaySession {
public:
    virtual ~PlaySession() = default;

    // The session in force: the installed one, or a plain play (nothing recorded) when none
    // was installed, as in tests that build the scene by hand.
    static PlaySession &current();
    // Installs the session of the next play (the previous one goes).
    static void Install(std::unique_ptr<PlaySession> session);

    // The offsets the play is judged with (the player's own unless the session has others).
    virtual void Offsets(float &audioOffsetMs, float &visualOffsetMs) const;

    // The chart of the song that starts was read (its text and the chart made of it): false
    // with the reason when this play cannot run on it (the song does not start).
    virtual bool ChartRead(const std::string &chartText, const ZibSong &song, std::string &error);
    // How a refusal of ChartRead reaches the player: the flag it came with when the play was
    // asked for on the command line ("--replay"), which then ends the program with exit
    // code 2, or "" to show it on screen; and the words that name it.
    struct Refusal {
        std::string commandLineFlag;
        std::string logWords = "song refused";
        std::string heading = "This song cannot start:";
    };
    virtual Refusal RefusalWords() const;

    // Whether a note at this chart time is played (every note outside practice).
    virtual bool KeepsNote(double timeMs) const;
    // The notes are made, the count-in comes next.
    virtual void BeforeCountIn() {}
    // The tracks are about to start playing.
    virtual void BeforeMusicStarts(LoadSong & /*song*/) {}
    // The engine clock (ns) at the note clock's zero, once it is known.
    virtual void ClockZero(std::int64_t /*engineNs*/) {}

    // The lane events of one frame whose presses are judged, at this note clock: the live
    // ones come in; the session may keep them (a recording) or put others in their place
    // (a replay being watched). While the song is paused `paused` is true: what comes
    // is kept for the holds it changes and judged by nobody.
    virtual void LaneEvents(std::int64_t frameMs, bool paused, std::vector<LaneEvent> &events);
    // Whether the keys, fingers and pads of the player play the lanes (not while a replay
    // plays them).
    virtual bool TakesLiveInput() const { return true; }

    // Whether health at its minimum ends the song (the play's score decides the defeat;
    // in practice health stops at its minimum and the song goes on).
    virtual bool DefeatEndsSong() const { return true; }

    // Each frame of the song, after the notes moved.
    virtual void Frame(LoadSong & /*song*/) {}
    // The song ended: "finished" at its end, "failed" the moment the defeat is decided.
    virtual void SongEnded(const char * /*result*/) {}
    // The song was left before its end: to play it again (restart) or for the menu.
    virtual void SongLeft(bool /*restarting*/) {}
    // The play is over and the player moves on (to the menu or the next song).
    virtual void PlayOver() {}

    // Whether the statistics of the song are stored after it; whether results are shown.
    virtual bool KeepsStats() const { return true; }
    virtual bool ShowsResults() const { return true; }
    // A replay being watched (its results say so and offer no offset suggestion of it).
    virtual bool IsWatching() const { return false; }
    // The replay of the play that just ended ("" when there is none), and watching it: the
    // next start of the song plays its presses. False with the reason when it cannot be.
    virtual std::string ReplayOfThisPlay() const { return ""; }
    // Whether the play just ended recorded a replay that could not be written.
    virtual bool ReplayNotStored() const { return false; }
    virtual bool WatchThisPlay(std::string &error);
};

} // namespace Marrowbeat
