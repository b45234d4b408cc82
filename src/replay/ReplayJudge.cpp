#include "replay/ReplayJudge.h"

#include "chart/HoldPieces.h"
#include "chart/ZibSong.h"
#include "gameplay/Judgement.h"
#include "gameplay/LaneMapping.h"
#include "gameplay/ScoreRules.h"
#include "hud/HealthRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowbeat {

namespace {

struct JudgeNote {
    float strumTime = 0.0f;
    bool sus = false;
};

// The play as the gameplay scene runs it, frame by frame at the frames the replay kept.
class Referee {
public:
    Referee(const ReplayData &replay, ReplayCounters &out)
        : out_(out), offset_(static_cast<float>(replay.audioOffset)), ghost_(replay.ghostTapping) {}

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
                    ScoreRules::Miss(out_.stats, out_.hp, true);
                    Pop(lane);
                    continue;
                }
                break;
            }
        }
    }

    // The lane passes of one bank in frame `frameMs` (as Player::LanePasses).
    void Passes(int bank, std::int64_t frameMs, const std::vector<ReplayEvent> &events) {
        struct Lane {
            bool down = false, up = false;
            std::optional<std::int64_t> press, release;
        };
        std::array<Lane, 4> f{};
        for (const ReplayEvent &e : events) {
            if (e.lane / 4 != bank) {
                continue;
            }
            Lane &l = f[static_cast<std::size_t>(e.lane & 3)];
            if (e.down) {
                if (!l.down) {
                    l.press = e.noteMs;
                }
                l.down = true;
            } else {
                l.up = true;
                l.release = e.noteMs;
            }
            held_[static_cast<std::size_t>(e.lane)] = e.down;
        }
        for (int lane = 0; lane < 4; ++lane) {
            const Lane &l = f[static_cast<std::size_t>(lane)];
            const bool heldAtEnd = held_[static_cast<std::size_t>(bank * 4 + lane)];
            const JudgeNote *n = Front(lane);
            if (!(heldAtEnd || l.down || l.up) || n == nullptr || !n->sus) {
                continue;
            }
            const std::int64_t at = !heldAtEnd && l.up ? *l.release : frameMs;
            if (Judgement::IsHoldDue(n->strumTime, at, offset_)) {
                Pop(lane);
            }
        }
        for (int lane = 0; lane < 4; ++lane) {
            const Lane &l = f[static_cast<std::size_t>(lane)];
            if (!l.down) {
                continue;
            }
            const JudgeNote *n = Front(lane);
            // An empty lane has its placeholder, which no press hits.
            if (n != nullptr && Judgement::CanHit(n->strumTime, *l.press, 1.0f, offset_, false)) {
                const bool head = !n->sus;
                const Rating r = Judgement::Rate(n->strumTime, *l.press, offset_, safeZone_);
                if (head) {
                    ScoreRules::Hit(out_.stats, out_.hp, r);
                    ++(r == Rating::Sick   ? out_.sick
                       : r == Rating::Good ? out_.good
                       : r == Rating::Bad  ? out_.bad
                                           : out_.shit);
                }
                Pop(lane);
            } else if (!ghost_) {
                // The placeholder is no note of the singer: the health stays.
                ScoreRules::Miss(out_.stats, out_.hp, n != nullptr);
            }
        }
    }

    // The health is brought into range once a frame; true once it has run out.
    bool EndFrame() {
        out_.hp = HealthRules::Clamp(out_.hp);
        return HealthRules::Defeated(out_.hp);
    }

private:
    const JudgeNote *Front(int lane) const {
        const auto &v = lanes[static_cast<std::size_t>(lane)];
        const std::size_t i = front_[static_cast<std::size_t>(lane)];
        return i < v.size() ? &v[i] : nullptr;
    }
    void Pop(int lane) { ++front_[static_cast<std::size_t>(lane)]; }
    bool HeldAnyBank(int lane) const {
        return held_[static_cast<std::size_t>(lane)] || held_[static_cast<std::size_t>(lane + 4)];
    }

    ReplayCounters &out_;
    float offset_;
    bool ghost_;
    float maxHitRoom_ = Judgement::MaxHitRoom(1.0f);
    float safeZone_ = Judgement::SafeZoneOffset(10.0f);
    std::array<std::size_t, 4> front_{};
    std::array<bool, 8> held_{};
};

} // namespace

bool ReplayJudge::Judge(const ZibSong &chart, const ReplayData &replay, ReplayCounters &out,
                        std::string &error) {
    out = ReplayCounters{};
    if (replay.playAsEnemy) {
        error = "a play as the opponent cannot be re-judged without the game";
        return false;
    }
    Referee ref(replay, out);
    // The user's notes as the gameplay scene makes them: head notes and hold pieces, each
    // lane in time order (notes of equal time keep their order in the chart).
    const float stepMs = HoldPieces::StepMs(static_cast<float>(chart.Bpm()));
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
    for (auto &lane : ref.lanes) {
        std::stable_sort(lane.begin(), lane.end(), [](const JudgeNote &a, const JudgeNote &b) {
            return a.strumTime < b.strumTime;
        });
    }
    // The events grouped by the frame that judged them.
    std::vector<ReplayEvent> events = replay.events;
    std::stable_sort(events.begin(), events.end(), [](const ReplayEvent &a, const ReplayEvent &b) {
        return a.frameMs < b.frameMs;
    });
    std::vector<ReplayEvent> frame;
    bool failed = false;
    for (std::size_t i = 0; i < events.size() && !failed;) {
        const std::int64_t frameMs = events[i].frameMs;
        frame.clear();
        while (i < events.size() && events[i].frameMs == frameMs) {
            frame.push_back(events[i++]);
        }
        // Up to the frame before: everything that needed no press, frame by frame.
        ref.Settle(frame.front().prevFrameMs);
        if (ref.EndFrame()) {
            failed = true;
            break;
        }
        // This frame: presses first, then the notes it gives up.
        ref.Passes(0, frameMs, frame);
        ref.Passes(1, frameMs, frame);
        ref.Settle(frameMs);
        failed = ref.EndFrame();
    }
    if (!failed) {
        ref.Settle(replay.lastFrameMs);
        failed = ref.EndFrame();
    }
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
