/*
 * Groups sheet frames into animations by their names, and picks frames for a given list of names.
 * GroupFrameRuns relies on AnimationBaseName for the grouping, and its result is what
 * FindDuplicateRunName examines.
 */
#include "core/FrameRuns.h"

#include <set>
#include <unordered_map>

namespace Marrowbeat {

std::string AnimationBaseName(std::string_view frameName) {
    std::size_t end = frameName.size();
    while (end > 0 && frameName[end - 1] >= '0' && frameName[end - 1] <= '9') {
        --end;
    }
    return std::string(frameName.substr(0, end));
}

std::vector<FrameRun> GroupFrameRuns(const std::vector<std::string> &frameNames) {
    std::vector<FrameRun> runs;
    for (std::size_t i = 0; i < frameNames.size(); ++i) {
        std::string base = AnimationBaseName(frameNames[i]);
        // A new run starts at count 0 and the shared increment below makes it 1. Frames a0, a1,
        // b0, a2 give a (first 0, count 2), b (2, 1) and a (3, 1).
        if (runs.empty() || runs.back().name != base) {
            runs.push_back(FrameRun{std::move(base), static_cast<int>(i), 0});
        }
        ++runs.back().count;
    }
    return runs;
}

bool FindDuplicateRunName(const std::vector<FrameRun> &runs, std::string &duplicate) {
    // The views point into `runs`, which stays unchanged throughout.
    std::set<std::string_view> seen;
    for (const FrameRun &run : runs) {
        if (!seen.insert(run.name).second) {
            duplicate = run.name;
            return true;
        }
    }
    return false;
}

std::vector<int> SelectFramesByName(const std::vector<std::string> &sheetFrameNames,
                                    const std::vector<std::string> &names) {
    // Counts how often each name is asked for: names b, a, b on a sheet a, b give 0, 1, 1.
    std::unordered_map<std::string_view, int> wanted;
    for (const std::string &name : names) {
        ++wanted[name];
    }
    std::vector<int> frames;
    for (std::size_t i = 0; i < sheetFrameNames.size(); ++i) {
        auto it = wanted.find(sheetFrameNames[i]);
        if (it == wanted.end()) {
            continue;
        }
        frames.insert(frames.end(), static_cast<std::size_t>(it->second), static_cast<int>(i));
    }
    return frames;
}

} // namespace Marrowbeat
