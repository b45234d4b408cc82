// The notes a chart gives each lane of each side: head notes and the pieces of their holds,
// each lane in time order (notes of equal time keep the order the chart has them in). The
// gameplay driver makes its note objects of them; mbtool replay-check judges them as they
// are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Marrowbeat {

class ZibSong;

struct PlayNote {
    double timeMs = 0.0;    // the chart time of its head (a hold's pieces share it)
    float strumTime = 0.0f; // when it is due
    int lane = 0;
    bool mustHit = false; // the player's singer's (side 1)
    bool susNote = false;
    bool lastSusNote = false;
    int order = 0; // in the order the chart has them, pieces after their head
};

class ChartNotes final {
public:
    ChartNotes() = delete;

    // A note in no lane: where it is in the chart and its type.
    struct BadNote {
        std::size_t section = 0;
        std::size_t note = 0;
        std::int64_t type = 0;
    };

    // Side 1's lanes 0-3, then side 2's (ByLane below).
    using Lanes = std::array<std::vector<PlayNote>, 8>;
    static std::size_t ByLane(bool mustHit, int lane) {
        return static_cast<std::size_t>((mustHit ? 0 : 4) + (lane & 3));
    }

    // The notes of the chart at its own tempo, those whose head time `keeps` says (all of them
    // without it; practice plays a few sections). The first note in no lane stops it.
    static std::optional<BadNote> Build(const ZibSong &song, Lanes &out,
                                        const std::function<bool(double timeMs)> &keeps = {});
};

} // namespace Marrowbeat
