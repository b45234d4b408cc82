// The two kinds of play a replay takes part in: the player's own play, recorded as it is
// judged, and a replay being watched, whose recorded lane events play in place of the keys.
#pragma once

#include "gameplay/PlaySession.h"

namespace Marrowbeat {

class RecordedPlay : public PlaySession {
public:
    bool ChartRead(const std::string &chartText, const ZibSong &song, std::string &error) override;
    void ClockZero(std::int64_t engineNs) override;
    void LaneEvents(std::int64_t frameMs, bool paused, std::vector<LaneEvent> &events) override;
    void SongEnded(const char *result) override;
    void SongLeft(bool restarting) override;
    std::string ReplayOfThisPlay() const override;
    bool ReplayNotStored() const override;
    bool WatchThisPlay(std::string &error) override;
};

class WatchedReplay final : public RecordedPlay {
public:
    void Offsets(float &audioOffsetMs, float &visualOffsetMs) const override;
    bool ChartRead(const std::string &chartText, const ZibSong &song, std::string &error) override;
    Refusal RefusalWords() const override;
    void LaneEvents(std::int64_t frameMs, bool paused, std::vector<LaneEvent> &events) override;
    bool TakesLiveInput() const override { return false; }
    void SongLeft(bool restarting) override;
    void PlayOver() override;
    bool KeepsStats() const override { return false; }
    bool IsWatching() const override { return true; }

private:
    bool refusedFromCommandLine_ = false;
};

} // namespace Marrowbeat
