// The judging of a play, frame by frame: the lane events of a frame (presses, releases and
// holds, each at its own moment), then the notes the frame takes or gives up without a press
// (the notes of a side that plays itself, hold pieces of held lanes, notes gone by unhit).
// Every result goes to the play's score (PlayScore), its record and the judgement log, then
// to the lanes for what the player sees and hears of it. It knows nothing of scenes: the
// gameplay driver runs it over its note objects (live play and a watched replay), and
// `mbtool replay-check` over the chart's notes at the frames a replay kept.
#pragma once

#include "gameplay/JudgedNote.h"
#include "gameplay/Judgement.h"
#include "gameplay/LaneEvent.h"
#include "gameplay/PressTime.h"
#include "gameplay/Rating.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowbeat {

class PlayRecord;
class PlayScore;

class LaneJudge final {
public:
    // The rules a play is judged by.
    struct Rules {
        // The audio offset moves the judging of presses and holds; the visual offset the
        // moment a note of a side that plays itself is taken (where it is seen).
        float audioOffset = 0.0f;
        float visualOffset = 0.0f;
        // The hit window scales with it at the moment of the press.
        float timeScale = 1.0f;
        float maxHitRoom = Judgement::MaxHitRoom(1.0f);
        float safeZoneOffset = Judgement::SafeZoneOffset(10.0f);
        bool ghostTapping = false;
        // Both sides play themselves (bot play).
        bool demoMode = false;
        // The secondary keys play the opponent's side.
        bool twoPlayers = false;
        // The player plays the opponent's side; the singer's plays itself.
        bool playAsEnemy = false;
    };

    // The notes being judged, and what the player sees and hears of each result.
    class Lanes {
    public:
        virtual ~Lanes() = default;
        // The first pending note of a side's (1, 2) lane; null when the lane is empty. It
        // stays valid until the lanes change or are asked again.
        virtual const JudgedNote *Front(int side, int lane) = 0;
        // The first pending notes of all four lanes of a side at once.
        virtual void Fronts(int side, std::array<const JudgedNote *, 4> &out) {
            for (int lane = 0; lane < 4; ++lane) {
                out[static_cast<std::size_t>(lane)] = Front(side, lane);
            }
        }
        // A note was taken (hit, or a hold piece): it leaves its lane. rating: none for a
        // hold piece.
        virtual void Taken(const JudgedNote &note, std::optional<Rating> rating) = 0;
        // A note was given up as gone by unhit (after its miss was counted): it leaves its lane.
        virtual void GivenUp(const JudgedNote &note) = 0;
        // A miss was counted for this note (a press that found nothing: a placeholder).
        virtual void Missed(const JudgedNote & /*note*/) {}
        // The receptor of a side's lane shows "Hit", "Pressed" or "Normal".
        virtual void Receptor(int /*side*/, int /*lane*/, const char * /*state*/) {}
        // The camera turns to the opponent (true) or the player's singer.
        virtual void Camera(bool /*lookAtEnemy*/) {}
        // After every result, once it is counted.
        virtual void AfterResult() {}
    };

    // record: where the play's hits and misses are kept for its results (or none).
    LaneJudge(Lanes &lanes, PlayScore &score, PlayRecord *record = nullptr)
        : lanes_(lanes), score_(score), record_(record) {}

    Rules rules;

    // Nothing held (a new play).
    void Reset() { held_ = {}; }

    // One frame's lane events, at the frame's note clock: what changed while paused first
    // (it only holds), the lane buttons' presses in the order they came, then each bank of
    // keys: its holds, its presses, its releases, in lane order.
    void JudgeFrame(std::int64_t frameMs, const std::vector<LaneEvent> &events);
    // While paused: the events change only what is held (and let receptors go back).
    void HoldOnly(const std::vector<LaneEvent> &events);
    // After the frame's presses: what is due by the frame's note clock without one. Notes of
    // a side that plays itself are taken once past; a held lane takes every hold piece due;
    // the player's notes later than the window allows are given up as misses.
    void Settle(std::int64_t frameMs);

    // The results themselves: a note taken at a note clock (with the press or release that
    // took it, if any), and a miss (lost: the note went by unhit; otherwise a press that
    // found nothing). False once the defeat is decided: nothing more is judged.
    bool Hit(const JudgedNote &note, std::int64_t atMs, const PressTime *press = nullptr,
             bool release = false);
    bool Miss(const JudgedNote &note, std::int64_t atMs, const PressTime *press, bool lost);

    // What a lane channel (LaneEvent::channel) holds after the events judged so far.
    bool held(int channel) const { return held_[static_cast<std::size_t>(channel % 12)]; }

private:
    JudgedNote FrontOrPlaceholder(int side, int lane);
    void Press(int side, int lane, const PressTime &press, bool missCounts, bool moveCamera);
    void LanePasses(std::int64_t frameMs, LaneEvent::Source source, int side, bool withTouches,
                    bool cameraOnLeft, bool ghostApplies, bool moveCamera,
                    const std::vector<LaneEvent> &events);
    // Whether any channel that plays this side's lane holds it.
    bool HeldOn(int side, int lane) const;
    int SideOf(LaneEvent::Source source) const;

    Lanes &lanes_;
    PlayScore &score_;
    PlayRecord *record_;
    std::array<bool, 12> held_{};
};

} // namespace Marrowbeat
