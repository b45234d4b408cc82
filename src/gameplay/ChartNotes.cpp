/*
 * Flattens a song's sections into per-lane lists of PlayNote sorted by strumTime. Each kept note
 * yields a head followed by its hold pieces, numbered by one counter in chart order before the
 * sorting. The first note that LaneMapping rejects ends the build and is returned by section,
 * index and type; an empty result means success.
 */
#include "gameplay/ChartNotes.h"

#include "chart/HoldPieces.h"
#include "chart/ZibSong.h"
#include "gameplay/LaneMapping.h"

#include <algorithm>

namespace Marrowbeat {

std::optional<ChartNotes::BadNote> ChartNotes::Build(const ZibSong &song, Lanes &out,
                                                     const std::function<bool(double)> &keeps) {
    // Lets the caller reuse out. After a BadNote the lanes hold the notes built so far, still
    // unsorted.
    for (auto &lane : out) {
        lane.clear();
    }
    // Hold pieces are a step of the song's own tempo apart.
    const float stepMs = HoldPieces::StepMs(static_cast<float>(song.Bpm()));
    int order = 0;
    for (std::size_t s = 0; s < song.Sections.size(); ++s) {
        const ZibSong::ZibSection &section = song.Sections[s];
        for (std::size_t n = 0; n < section.Notes.size(); ++n) {
            const auto &zn = section.Notes[n];
            const double t = zn->Time.ToDouble();
            // An empty keeps accepts every note. A skipped note loses its hold pieces too, uses no
            // order number and never has its type checked.
            if (keeps && !keeps(t)) {
                continue;
            }
            const auto type = static_cast<std::int64_t>(zn->Type);
            const LaneMapping::Placement where = LaneMapping::Map(type, section.MustHitSection());
            if (!where.valid) {
                return BadNote{s, n, type};
            }
            PlayNote head;
            head.timeMs = t;
            head.strumTime = static_cast<float>(t);
            head.lane = where.lane;
            head.mustHit = where.side == 1;
            head.order = order++;
            std::vector<PlayNote> &lane = out[ByLane(head.mustHit, head.lane)];
            lane.push_back(head);
            const int pieces = HoldPieces::Count(zn->Length.ToFloat(), stepMs);
            // Counts from 1 because the head stands at step 0: with 3 pieces, i runs 1, 2, 3 and
            // only the third gets lastSusNote. The copy leaves each piece with the head's timeMs.
            for (int i = 1; i <= pieces; ++i) {
                PlayNote piece = head;
                piece.susNote = true;
                piece.lastSusNote = i == pieces;
                piece.strumTime = HoldPieces::Time(head.strumTime, stepMs, i);
                piece.order = order++;
                lane.push_back(piece);
            }
        }
    }
    const auto byTime = [](const PlayNote &a, const PlayNote &b) {
        return a.strumTime < b.strumTime;
    };
    for (auto &lane : out) {
        // Charts are mostly written in time order: sorting is then nothing to do.
        if (!std::is_sorted(lane.begin(), lane.end(), byTime)) {
            // Stable, so notes with equal strumTime stay in ascending order number.
            std::stable_sort(lane.begin(), lane.end(), byTime);
        }
    }
    return std::nullopt;
}

} // namespace Marrowbeat
