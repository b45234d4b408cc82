#include "gameplay/LaneJudge.h"

#include "gameplay/JudgementLog.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlayScore.h"

namespace Marrowbeat {

namespace {
// One lane of one bank in one frame, from its lane events. No member initialisers: a frame's
// table is filled only where its events go (Clear), as most frames move one lane or none.
struct LaneFrame {
    bool down;
    bool up;
    std::int64_t pressMs, pressNs;
    std::int64_t releaseMs, releaseNs;

    void Clear() {
        down = up = false;
        pressMs = pressNs = releaseMs = releaseNs = 0;
    }
    PressTime press() const { return PressTime{pressMs, pressNs}; }
    PressTime release() const { return PressTime{releaseMs, releaseNs}; }
};
} // namespace

int LaneJudge::SideOf(LaneEvent::Source source) const {
    if (source == LaneEvent::Source::SecondKeys) {
        return rules.twoPlayers || rules.playAsEnemy ? 2 : 1;
    }
    return rules.playAsEnemy ? 2 : 1;
}

bool LaneJudge::HeldOn(int side, int lane) const {
    // As the frame's passes hold them (JudgeFrame): the primary keys and the lane buttons play
    // side 1 unless the player plays the opponent; the secondary keys and the lane buttons
    // play side 2 when it is played, else the secondary keys are a second binding of side 1.
    const auto l = static_cast<std::size_t>(lane & 3);
    const bool secondPlaysSide2 = rules.twoPlayers || rules.playAsEnemy;
    if (side == 1) {
        return (!rules.playAsEnemy && (held_[l] || held_[8 + l])) ||
               (!secondPlaysSide2 && held_[4 + l]);
    }
    return secondPlaysSide2 && (held_[4 + l] || held_[8 + l]);
}

JudgedNote LaneJudge::FrontOrPlaceholder(int side, int lane) {
    if (const JudgedNote *n = lanes_.Front(side, lane)) {
        return *n;
    }
    // A press that finds it is a press of this lane; it is nobody's note, so it costs no
    // health.
    JudgedNote none;
    none.lane = lane;
    none.placeholder = true;
    return none;
}

bool LaneJudge::Hit(const JudgedNote &note, std::int64_t atMs, const PressTime *press,
                    bool release) {
    if (score_.defeated()) {
        return false;
    }
    const Rating rating =
        Judgement::Rate(note.strumTime, atMs, rules.audioOffset, rules.safeZoneOffset);
    if (!note.susNote && note.mustHit) {
        if (record_ != nullptr) {
            record_->AddHit(static_cast<float>(atMs),
                            Judgement::ErrorMs(note.strumTime, atMs, rules.audioOffset), rating,
                            note.lane);
        }
        score_.Hit(rating);
    }
    // A hold piece is not rated; one taken up to a release says so.
    const std::optional<Rating> rated = note.susNote ? std::nullopt : std::optional<Rating>(rating);
    if (JudgementLog::isOpen()) {
        JudgementLog::Hit(note, atMs, rated, score_.Tally(), press, release);
    }
    lanes_.Taken(note, rated);
    lanes_.AfterResult();
    return true;
}

bool LaneJudge::Miss(const JudgedNote &note, std::int64_t atMs, const PressTime *press, bool lost) {
    if (score_.defeated()) {
        return false;
    }
    score_.Miss(note.mustHit);
    if (record_ != nullptr) {
        record_->AddMiss(static_cast<float>(atMs), note.lane, !lost);
    }
    if (JudgementLog::isOpen()) {
        JudgementLog::Miss(note, atMs, score_.Tally(), press);
    }
    lanes_.Missed(note);
    lanes_.AfterResult();
    return true;
}

void LaneJudge::Press(int side, int lane, const PressTime &press, bool missCounts,
                      bool moveCamera) {
    // The lane's first note at this moment (earlier events of the frame may have taken one).
    const JudgedNote note = FrontOrPlaceholder(side, lane);
    if (Judgement::CanHit(note.strumTime, press.noteMs, rules.timeScale, rules.audioOffset,
                          note.placeholder)) {
        lanes_.Receptor(side, lane, "Hit");
        Hit(note, press.noteMs, &press);
        if (moveCamera) {
            lanes_.Camera(side == 2);
        }
    } else {
        lanes_.Receptor(side, lane, "Pressed");
        if (missCounts) {
            Miss(note, press.noteMs, &press, false);
        }
    }
}

void LaneJudge::LanePasses(std::int64_t frameMs, LaneEvent::Source source, int side,
                           bool withTouches, bool cameraOnLeft, bool ghostApplies, bool moveCamera,
                           const std::vector<LaneEvent> &events) {
    // Most frames move one lane or none: only the lanes an event touched are filled.
    std::array<LaneFrame, 4> frames; // NOLINT: filled where touched
    unsigned touched = 0;
    for (const LaneEvent &e : events) {
        if (e.source != source || e.whilePaused) {
            continue;
        }
        const auto lane = static_cast<std::size_t>(e.lane & 3);
        LaneFrame &f = frames[lane];
        if ((touched & (1u << lane)) == 0) {
            touched |= 1u << lane;
            f.Clear();
        }
        if (e.down) {
            if (!f.down) {
                // Judged at the moment the lane went down, however late the frame reads it.
                f.pressMs = e.at.noteMs;
                f.pressNs = e.at.engineNs;
            }
            f.down = true;
        } else {
            f.up = true;
            f.releaseMs = e.at.noteMs;
            f.releaseNs = e.at.engineNs;
        }
        held_[static_cast<std::size_t>(e.channel())] = e.down;
    }
    const auto bank = static_cast<std::size_t>(source == LaneEvent::Source::Keys ? 0 : 4);
    unsigned heldAtEnd = 0;
    for (std::size_t lane = 0; lane < 4; ++lane) {
        if (held_[bank + lane] || (withTouches && held_[8 + lane])) {
            heldAtEnd |= 1u << lane;
        }
    }
    if ((touched | heldAtEnd) == 0) {
        return;
    }
    static constexpr LaneFrame kUntouched{false, false, 0, 0, 0, 0};
    const auto frameOf = [&](int lane) -> const LaneFrame & {
        return (touched & (1u << lane)) != 0 ? frames[static_cast<std::size_t>(lane)] : kUntouched;
    };
    // Held: every lane first, then the presses, then the releases, in lane order.
    for (int lane = 0; lane < 4; ++lane) {
        const LaneFrame &f = frameOf(lane);
        const bool heldToEnd = (heldAtEnd & (1u << lane)) != 0;
        // Down at some moment of this frame: still down, pressed, or let go during it.
        if (!(heldToEnd || f.down || f.up)) {
            continue;
        }
        const JudgedNote *front = lanes_.Front(side, lane);
        if (front == nullptr || !front->susNote) {
            continue;
        }
        // Held to the end of the frame: due by now; let go during it: due by the release.
        const bool released = !heldToEnd && f.up;
        const std::int64_t at = released ? f.releaseMs : frameMs;
        if (!Judgement::IsHoldDue(front->strumTime, at, rules.audioOffset)) {
            continue;
        }
        const JudgedNote note = *front;
        lanes_.Receptor(side, lane, "Hit");
        const PressTime release = f.release();
        Hit(note, at, released ? &release : nullptr, released);
        if (cameraOnLeft && lane == 0) {
            lanes_.Camera(false);
        }
    }
    if (touched == 0) {
        return;
    }
    for (int lane = 0; lane < 4; ++lane) {
        if (frameOf(lane).down) {
            Press(side, lane, frameOf(lane).press(), !(ghostApplies && rules.ghostTapping),
                  moveCamera);
        }
    }
    for (int lane = 0; lane < 4; ++lane) {
        if (frameOf(lane).up) {
            lanes_.Receptor(side, lane, "Normal");
        }
    }
}

void LaneJudge::JudgeFrame(std::int64_t frameMs, const std::vector<LaneEvent> &events) {
    for (const LaneEvent &e : events) {
        if (e.whilePaused) {
            held_[static_cast<std::size_t>(e.channel())] = e.down;
        }
    }
    // The lane buttons' presses came with the pointer events, each judged against the
    // lane's first note at its moment.
    const int touchSide = SideOf(LaneEvent::Source::Touch);
    for (const LaneEvent &e : events) {
        if (e.source != LaneEvent::Source::Touch || e.whilePaused) {
            continue;
        }
        if (e.down) {
            Press(touchSide, e.lane, e.at, touchSide == 2 || !rules.ghostTapping, true);
        } else {
            lanes_.Receptor(touchSide, e.lane, "Normal");
        }
        held_[static_cast<std::size_t>(e.channel())] = e.down;
    }
    if (!rules.playAsEnemy) {
        LanePasses(frameMs, LaneEvent::Source::Keys, 1, true, false, true, true, events);
    }
    if (rules.twoPlayers || rules.playAsEnemy) {
        LanePasses(frameMs, LaneEvent::Source::SecondKeys, 2, true, false, false, false, events);
    } else {
        // The secondary keys as a second binding of player 1's lanes (no lane buttons; a
        // hold piece taken on the Left lane turns the camera).
        LanePasses(frameMs, LaneEvent::Source::SecondKeys, 1, false, true, true, true, events);
    }
}

void LaneJudge::HoldOnly(const std::vector<LaneEvent> &events) {
    for (const LaneEvent &e : events) {
        held_[static_cast<std::size_t>(e.channel())] = e.down;
        if (!e.down && !(rules.playAsEnemy && e.source == LaneEvent::Source::Keys)) {
            lanes_.Receptor(SideOf(e.source), e.lane, "Normal");
        }
    }
}

void LaneJudge::Settle(std::int64_t frameMs) {
    std::array<const JudgedNote *, 4> fronts{};
    for (int side = 1; side <= 2; ++side) {
        const bool playsItself = side == 1 ? rules.demoMode || rules.playAsEnemy
                                           : !(rules.twoPlayers || rules.playAsEnemy);
        lanes_.Fronts(side, fronts);
        for (int lane = 0; lane < 4; ++lane) {
            for (const JudgedNote *front = fronts[static_cast<std::size_t>(lane)]; front != nullptr;
                 front = lanes_.Front(side, lane)) {
                // A lane held through the frame takes every piece due by it (one frame may
                // be long, and a piece behind a note given up just now is due too).
                const bool due =
                    playsItself
                        ? Judgement::IsPastDue(front->strumTime, frameMs, rules.visualOffset)
                        : (front->susNote &&
                           Judgement::IsHoldDue(front->strumTime, frameMs, rules.audioOffset) &&
                           HeldOn(side, lane)) ||
                              Judgement::IsLost(front->strumTime, frameMs, rules.audioOffset,
                                                rules.maxHitRoom);
                if (!due) {
                    break;
                }
                if (score_.defeated()) {
                    return;
                }
                const JudgedNote note = *front;
                if (playsItself) {
                    Hit(note, frameMs);
                    lanes_.Receptor(side, lane, "Hit");
                    lanes_.Camera(side == 2);
                } else if (note.susNote &&
                           Judgement::IsHoldDue(note.strumTime, frameMs, rules.audioOffset) &&
                           HeldOn(side, lane)) {
                    lanes_.Receptor(side, lane, "Hit");
                    Hit(note, frameMs);
                } else {
                    Miss(note, frameMs, nullptr, true);
                    lanes_.Camera(side == 2);
                    lanes_.GivenUp(note);
                }
            }
        }
    }
}

} // namespace Marrowbeat
