#include "replay/ReplayPlays.h"

#include "replay/ReplaySession.h"

namespace Marrowbeat {

bool RecordedPlay::ChartRead(const std::string &chartText, const ZibSong & /*song*/,
                             std::string &error) {
    return ReplaySession::OnChart(chartText, error);
}

void RecordedPlay::ClockZero(std::int64_t engineNs) {
    ReplaySession::SetZeroNs(engineNs);
}

void RecordedPlay::LaneEvents(std::int64_t frameMs, bool paused, std::vector<LaneEvent> &events) {
    if (paused) {
        // Kept for what they hold once the song goes on (lanes 12-23), in the frame the
        // song was paused in.
        for (const LaneEvent &e : events) {
            ReplaySession::Record(ReplayEvent::kPausedLane / 4 + e.channel() / 4, e.lane, e.down,
                                  e.at);
        }
        return;
    }
    ReplaySession::BeginFrame(frameMs);
    for (const LaneEvent &e : events) {
        ReplaySession::Record(e.channel() / 4, e.lane, e.down, e.at);
    }
}

void RecordedPlay::SongEnded(const char *result) {
    ReplaySession::OnSongEnd(result);
}

void RecordedPlay::SongLeft(bool /*restarting*/) {
    ReplaySession::Abandon();
}

std::string RecordedPlay::ReplayOfThisPlay() const {
    return ReplaySession::ReplayOfThisPlay();
}

bool RecordedPlay::ReplayNotStored() const {
    return ReplaySession::saveFailed();
}

bool RecordedPlay::WatchThisPlay(std::string &error) {
    const std::string path = ReplayOfThisPlay();
    if (path.empty()) {
        return PlaySession::WatchThisPlay(error);
    }
    return ReplaySession::LoadForWatching(path, error);
}

void WatchedReplay::Offsets(float &audioOffsetMs, float &visualOffsetMs) const {
    // A replay is judged with the offsets it was played with.
    audioOffsetMs = static_cast<float>(ReplaySession::watched().audioOffset);
    visualOffsetMs = static_cast<float>(ReplaySession::watched().visualOffset);
}

bool WatchedReplay::ChartRead(const std::string &chartText, const ZibSong &song,
                              std::string &error) {
    if (RecordedPlay::ChartRead(chartText, song, error)) {
        return true;
    }
    // Refused: the next song is the player's own again. What was asked for on the command
    // line is still answered as such.
    refusedFromCommandLine_ = ReplaySession::fromCommandLine();
    ReplaySession::StopWatching();
    return false;
}

PlaySession::Refusal WatchedReplay::RefusalWords() const {
    return Refusal{refusedFromCommandLine_ || ReplaySession::fromCommandLine() ? "--replay" : "",
                   "replay refused", "This replay cannot be watched:"};
}

void WatchedReplay::LaneEvents(std::int64_t frameMs, bool paused, std::vector<LaneEvent> &events) {
    events.clear();
    if (paused) {
        return;
    }
    ReplaySession::BeginFrame(frameMs);
    std::vector<ReplayEvent> taken;
    const auto add = [&events](const ReplayEvent &e, bool whilePaused) {
        events.push_back(LaneEvent::OfChannel(e.lane - (whilePaused ? ReplayEvent::kPausedLane : 0),
                                              e.down,
                                              PressTime{e.noteMs, ReplaySession::EngineNs(e)}));
        events.back().whilePaused = whilePaused;
    };
    // What changed while the song was paused holds from here on; then the lane buttons'
    // events of this frame (they came with the pointer events), then each bank of keys up
    // to this note clock.
    ReplaySession::TakePausedBefore(frameMs, taken);
    for (const ReplayEvent &e : taken) {
        add(e, true);
    }
    ReplaySession::TakeTouchesUntil(frameMs, taken);
    for (const ReplayEvent &e : taken) {
        add(e, false);
    }
    for (int bank = 0; bank < 2; ++bank) {
        ReplaySession::TakeUntil(bank, frameMs, taken);
        for (const ReplayEvent &e : taken) {
            add(e, false);
        }
    }
}

void WatchedReplay::SongLeft(bool restarting) {
    RecordedPlay::SongLeft(restarting);
    if (!restarting) {
        ReplaySession::StopWatching();
    }
}

void WatchedReplay::PlayOver() {
    // After a watched replay the next song (of the week) is the player's own again.
    ReplaySession::StopWatching();
}

} // namespace Marrowbeat
