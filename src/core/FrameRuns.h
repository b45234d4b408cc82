// How the frames of a sprite sheet become named animations (shared by stages and editors).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// A run of consecutive sheet frames that share one animation name.
struct FrameRun {
    std::string name;
    int first = 0; // index of the run's first frame in sheet order
    int count = 0;
};

// A frame's animation name: its name with every trailing decimal digit removed
// ("idle0012" -> "idle", "0042" -> "").
std::string AnimationBaseName(std::string_view frameName);

// Consecutive frames with one animation name form a run, in sheet order. A name that comes
// back after another opens a second run of the same name; no frames give no runs.
std::vector<FrameRun> GroupFrameRuns(const std::vector<std::string> &frameNames);

// True when some run name occurs twice; `duplicate` then holds the first repeated name
// (which may be the empty name of a digits-only frame).
bool FindDuplicateRunName(const std::vector<FrameRun> &runs, std::string &duplicate);

// Indices of the sheet frames an animation's name list selects: the sheet is walked in its
// own order and each frame is taken once for every entry of `names` equal to its name, so a
// frame named twice shows twice in a row and names matching no frame are skipped.
std::vector<int> SelectFramesByName(const std::vector<std::string> &sheetFrameNames,
                                    const std::vector<std::string> &names);

} // namespace Marrowbeat
