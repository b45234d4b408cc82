#include "replay/ReplayJudge.h"

#include "chart/ZibSong.h"
#include "gameplay/ChartNotes.h"
#include "gameplay/LaneJudge.h"
#include "gameplay/PlayScore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowbeat {

namespace {

// The chart's notes of both sides in their lanes, each lane in time order, as the gameplay
// scene makes them; the judge always takes or gives up a lane's first note.
class ChartLanes final : public LaneJudge::Lanes {
public:
    std::array<std::vector<JudgedNote>, 8> lanes;

    const JudgedNote *Front(int side, int lane) override {
        const std::size_t i = Index(side, lane);
        const std::vector<JudgedNote> &v = lanes[i];
        return front_[i] < v.size() ? &v[front_[i]] : nullptr;
    }
    void Fronts(int side, std::array<const JudgedNote *, 4> &out) override {
        for (int lane = 0; lane < 4; ++lane) {
            out[static_cast<std::size_t>(lane)] = Front(side, lane);
        }
    }
    void Taken(const JudgedNote &note, std::optional<Rating> /*rating*/) override {
        ++front_[Index(note.side(), note.lane)];
    }
    void GivenUp(const JudgedNote &note) override { ++front_[Index(note.side(), note.lane)]; }

    static std::size_t Index(int side, int lane) { return ChartNotes::ByLane(side == 1, lane); }

private:
    std::array<std::size_t, 8> front_{};
};

bool ByFrame(const ReplayEvent &a, const ReplayEvent &b) {
    return a.frameMs < b.frameMs;
}

// A recorded event as the lane event it was (its engine moment told from the note clock's
// zero).
LaneEvent Event(const ReplayEvent &e, int channel) {
    return LaneEvent::OfChannel(channel, e.down, PressTime{e.noteMs, e.sinceZeroNs});
}

} // namespace

bool ReplayJudge::Judge(const ZibSong &chart, const ReplayData &replay, ReplayCounters &out,
                        std::string &error) {
    out = ReplayCounters{};
    if (replay.playAsEnemy) {
        error = "a play as the opponent cannot be re-judged without the game";
        return false;
    }
    // The notes as the gameplay scene makes them: head notes and hold pieces, each lane in
    // time order (notes of equal time keep their order in the chart).
    ChartNotes::Lanes notes;
    if (const auto bad = ChartNotes::Build(chart, notes)) {
        error = "section " + std::to_string(bad->section) + ", note " + std::to_string(bad->note) +
                ": invalid note data (note type " + std::to_string(bad->type) + ")";
        return false;
    }
    ChartLanes lanes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        lanes.lanes[i].reserve(notes[i].size());
        for (const PlayNote &n : notes[i]) {
            JudgedNote note;
            note.strumTime = n.strumTime;
            note.lane = n.lane;
            note.mustHit = n.mustHit;
            note.susNote = n.susNote;
            lanes.lanes[i].push_back(note);
        }
    }

    // The game's own judging, with the settings the play was judged with.
    PlayScore score;
    LaneJudge judge(lanes, score);
    judge.rules.audioOffset = static_cast<float>(replay.audioOffset);
    judge.rules.visualOffset = static_cast<float>(replay.visualOffset);
    judge.rules.ghostTapping = replay.ghostTapping;

    // The events grouped by the frame that judged them (already so in a file the game wrote,
    // where they are in time order).
    const std::vector<ReplayEvent> *events = &replay.events;
    std::vector<ReplayEvent> sorted;
    if (!std::is_sorted(replay.events.begin(), replay.events.end(), ByFrame)) {
        sorted = replay.events;
        std::stable_sort(sorted.begin(), sorted.end(), ByFrame);
        events = &sorted;
    }
    const ReplayEvent *const first = events->data();
    const std::size_t count = events->size();
    std::vector<LaneEvent> frame;
    std::vector<LaneEvent> paused;
    for (std::size_t i = 0; i < count && !score.defeated();) {
        const std::int64_t frameMs = first[i].frameMs;
        frame.clear();
        paused.clear();
        std::size_t j = i;
        for (; j < count && first[j].frameMs == frameMs; ++j) {
            const ReplayEvent &e = first[j];
            if (e.lane >= ReplayEvent::kPausedLane) {
                paused.push_back(Event(e, e.lane - ReplayEvent::kPausedLane));
            } else {
                frame.push_back(Event(e, e.lane));
            }
        }
        // The frames in between, that no event reached, as one: everything due by the frame
        // before that needs no press.
        judge.Settle(first[i].prevFrameMs);
        if (score.defeated()) {
            break;
        }
        // This frame as the game ran it: its lane events, then what it gives up; what
        // changed while the song was paused after it holds from the next frame on.
        judge.JudgeFrame(frameMs, frame);
        judge.Settle(frameMs);
        judge.HoldOnly(paused);
        i = j;
    }
    if (!score.defeated()) {
        judge.Settle(replay.lastFrameMs);
    }
    static_cast<PlayScore &>(out) = score;
    out.result = score.defeated() ? "failed" : "finished";
    return true;
}

std::string ReplayJudge::Json(const ReplayCounters &c) {
    const PlayerStat &s = c.stats;
    return "{\"score\":" + std::to_string(s.currentScore) +
           ",\"combo\":" + std::to_string(s.currentSickCombo) +
           ",\"highestCombo\":" + std::to_string(s.highestSickCombo) +
           ",\"sick\":" + std::to_string(c.sick) + ",\"good\":" + std::to_string(c.good) +
           ",\"bad\":" + std::to_string(c.bad) + ",\"shit\":" + std::to_string(c.shit) +
           ",\"misses\":" + std::to_string(s.missedHits) +
           ",\"hitNotes\":" + std::to_string(s.hitNotes) +
           ",\"judged\":" + std::to_string(s.totalNoteHits) + ",\"hp\":" + std::to_string(c.hp) +
           ",\"result\":\"" + c.result + "\"}";
}

} // namespace Marrowbeat
