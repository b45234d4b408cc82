#include "replay/ReplayJudge.h"

#include "chart/HoldPieces.h"
#include "chart/ZibSong.h"
#include "gameplay/Judgement.h"
#include "gameplay/LaneMapping.h"
#include "gameplay/PlayScore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Marrowbeat {

namespace {

struct JudgeNote {
    float strumTime = 0.0f;
    bool sus = false;
};

// What one bank's lane did in one frame (as Player::LaneFrame). No member initialisers:
// a frame's table is filled only where its events go (LaneFrame{} clears one).
struct LaneFrame {
    bool down;
    bool up;
    std::int64_t press;
    std::int64_t release;
};

// The play as the gameplay scene runs it, frame by frame at the frames the replay kept.
class Referee {
public:
    explicit Referee(const ReplayData &replay)
        : offset_(static_cast<float>(replay.audioOffset)), ghost_(replay.ghostTapping) {}

    PlayScore score;

    std::array<std::vector<JudgeNote>, 4> lanes;

    // Everything due by the end of frame `ms` that no press decides: hold pieces of held
    // lanes (taken while held) and notes given up as lost.
    void Settle(std::int64_t ms) {
        for (int lane = 0; lane < 4; ++lane) {
            while (const JudgeNote *n = Front(lane)) {
                if (n->sus && HeldAnyBank(lane) &&
                    Judgement::IsHoldDue(n->strumTime, ms, offset_)) {
                    Pop(lane);
                    continue;
                }
                if (Judgement::IsLost(n->strumTime, ms, offset_, maxHitRoom_)) {
                    score.Miss(true);
                    Pop(lane);
                    continue;
                }
                break;
            }
        }
    }

    // One frame's events (all of one frameMs): the lane buttons' touches first (they are
    // judged as the pointer events arrive, before the frame's keys), then the lane passes
    // of each bank of keys (as Player::LanePasses).
    void Frame(std::int64_t frameMs, const ReplayEvent *begin, const ReplayEvent *end) {
        // Most frames move one lane or two: the others are marked untouched rather than
        // cleared (this runs once per frame of the play).
        std::array<std::array<LaneFrame, 4>, 2> f; // NOLINT: filled where touched
        std::array<unsigned, 2> touched{};
        for (const ReplayEvent *e = begin; e != end; ++e) {
            const auto lane = static_cast<std::size_t>(e->lane & 3);
            if (e->lane >= ReplayEvent::kPausedLane) {
                continue; // after the frame's judging (Paused)
            }
            if (e->lane >= ReplayEvent::kTouchLane) {
                if (e->down) {
                    Press(static_cast<int>(lane), e->noteMs);
                }
                touch_[lane] = e->down;
                continue;
            }
            const auto bank = static_cast<std::size_t>(e->lane >> 2);
            LaneFrame &l = f[bank][lane];
            if ((touched[bank] & (1u << lane)) == 0) {
                touched[bank] |= 1u << lane;
                l = LaneFrame{};
            }
            if (e->down) {
                if (!l.down) {
                    l.press = e->noteMs;
                }
                l.down = true;
            } else {
                l.up = true;
                l.release = e->noteMs;
            }
            held_[static_cast<std::size_t>(e->lane)] = e->down;
        }
        for (std::size_t bank = 0; bank < 2; ++bank) {
            Passes(static_cast<int>(bank), frameMs, f[bank], touched[bank]);
        }
    }

    // What changed while the song was paused after this frame: it holds from the next frame
    // on and judges nothing.
    void Paused(const ReplayEvent *begin, const ReplayEvent *end) {
        for (const ReplayEvent *e = begin; e != end; ++e) {
            if (e->lane < ReplayEvent::kPausedLane) {
                continue;
            }
            const int channel = e->lane - ReplayEvent::kPausedLane;
            if (channel >= ReplayEvent::kTouchLane) {
                touch_[static_cast<std::size_t>(channel & 3)] = e->down;
            } else {
                held_[static_cast<std::size_t>(channel)] = e->down;
            }
        }
    }

    // True once the health has run out: nothing more is judged.
    bool EndFrame() const { return score.defeated(); }

private:
    // The lanes of f outside `touched` had no event this frame.
    void Passes(int bank, std::int64_t frameMs, const std::array<LaneFrame, 4> &f,
                unsigned touched) {
        static constexpr LaneFrame kNone{};
        for (int lane = 0; lane < 4; ++lane) {
            const LaneFrame &l =
                (touched & (1u << lane)) != 0 ? f[static_cast<std::size_t>(lane)] : kNone;
            // The primary keys share their lanes with the lane buttons.
            const bool heldAtEnd = held_[static_cast<std::size_t>(bank * 4 + lane)] ||
                                   (bank == 0 && touch_[static_cast<std::size_t>(lane)]);
            if (!(heldAtEnd || l.down || l.up)) {
                continue;
            }
            const JudgeNote *n = Front(lane);
            if (n == nullptr || !n->sus) {
                continue;
            }
            const std::int64_t at = !heldAtEnd && l.up ? l.release : frameMs;
            if (Judgement::IsHoldDue(n->strumTime, at, offset_)) {
                Pop(lane);
            }
        }
        for (int lane = 0; lane < 4; ++lane) {
            if ((touched & (1u << lane)) != 0 && f[static_cast<std::size_t>(lane)].down) {
                Press(lane, f[static_cast<std::size_t>(lane)].press);
            }
        }
    }

    // A press of a lane at a note clock: the lane's first note hit, or a miss.
    void Press(int lane, std::int64_t at) {
        const JudgeNote *n = Front(lane);
        // An empty lane has its placeholder, which no press hits.
        if (n != nullptr && Judgement::CanHit(n->strumTime, at, 1.0f, offset_, false)) {
            if (!n->sus) {
                score.Hit(Judgement::Rate(n->strumTime, at, offset_, safeZone_));
            }
            Pop(lane);
        } else if (!ghost_) {
            // The placeholder is no note of the singer: the health stays.
            score.Miss(n != nullptr);
        }
    }

    const JudgeNote *Front(int lane) const {
        const auto &v = lanes[static_cast<std::size_t>(lane)];
        const std::size_t i = front_[static_cast<std::size_t>(lane)];
        return i < v.size() ? &v[i] : nullptr;
    }
    void Pop(int lane) { ++front_[static_cast<std::size_t>(lane)]; }
    bool HeldAnyBank(int lane) const {
        const auto l = static_cast<std::size_t>(lane);
        return held_[l] || held_[l + 4] || touch_[l];
    }

    float offset_;
    bool ghost_;
    float maxHitRoom_ = Judgement::MaxHitRoom(1.0f);
    float safeZone_ = Judgement::SafeZoneOffset(10.0f);
    std::array<std::size_t, 4> front_{};
    std::array<bool, 8> held_{};
    std::array<bool, 4> touch_{};
};

bool ByFrame(const ReplayEvent &a, const ReplayEvent &b) {
    return a.frameMs < b.frameMs;
}

} // namespace

bool ReplayJudge::Judge(const ZibSong &chart, const ReplayData &replay, ReplayCounters &out,
                        std::string &error) {
    out = ReplayCounters{};
    if (replay.playAsEnemy) {
        error = "a play as the opponent cannot be re-judged without the game";
        return false;
    }
    Referee ref(replay);
    // The user's notes as the gameplay scene makes them: head notes and hold pieces, each
    // lane in time order (notes of equal time keep their order in the chart).
    const float stepMs = HoldPieces::StepMs(static_cast<float>(chart.Bpm()));
    std::size_t heads = 0;
    for (const ZibSong::ZibSection &section : chart.Sections) {
        heads += section.Notes.size();
    }
    for (auto &lane : ref.lanes) {
        lane.reserve(heads / 3 + 16);
    }
    for (std::size_t s = 0; s < chart.Sections.size(); ++s) {
        const ZibSong::ZibSection &section = chart.Sections[s];
        for (std::size_t i = 0; i < section.Notes.size(); ++i) {
            const auto &zn = section.Notes[i];
            const LaneMapping::Placement where =
                LaneMapping::Map(static_cast<std::int64_t>(zn->Type), section.MustHitSection());
            if (!where.valid) {
                error = "section " + std::to_string(s) + ", note " + std::to_string(i) +
                        ": invalid note data (note type " +
                        std::to_string(static_cast<std::int64_t>(zn->Type)) + ")";
                return false;
            }
            if (where.side != 1) {
                continue;
            }
            auto &lane = ref.lanes[static_cast<std::size_t>(where.lane)];
            const auto t = static_cast<float>(zn->Time.ToDouble());
            lane.push_back({t, false});
            const int pieces = HoldPieces::Count(zn->Length.ToFloat(), stepMs);
            for (int p = 1; p <= pieces; ++p) {
                lane.push_back({HoldPieces::Time(t, stepMs, p), true});
            }
        }
    }
    const auto byTime = [](const JudgeNote &a, const JudgeNote &b) {
        return a.strumTime < b.strumTime;
    };
    for (auto &lane : ref.lanes) {
        // Charts are mostly written in time order: sorting is then nothing to do.
        if (!std::is_sorted(lane.begin(), lane.end(), byTime)) {
            std::stable_sort(lane.begin(), lane.end(), byTime);
        }
    }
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
    bool failed = false;
    for (std::size_t i = 0; i < count && !failed;) {
        const std::int64_t frameMs = first[i].frameMs;
        std::size_t j = i + 1;
        while (j < count && first[j].frameMs == frameMs) {
            ++j;
        }
        // Up to the frame before: everything that needed no press, frame by frame.
        ref.Settle(first[i].prevFrameMs);
        if (ref.EndFrame()) {
            failed = true;
            break;
        }
        // This frame: presses first, then the notes it gives up.
        ref.Frame(frameMs, first + i, first + j);
        ref.Settle(frameMs);
        ref.Paused(first + i, first + j);
        failed = ref.EndFrame();
        i = j;
    }
    if (!failed) {
        ref.Settle(replay.lastFrameMs);
        failed = ref.EndFrame();
    }
    static_cast<PlayScore &>(out) = ref.score;
    out.result = failed ? "failed" : "finished";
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
