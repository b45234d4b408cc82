// The menus' pure rules: list wraps, scroll paddings, labels and setting keys.
#include "menus/MenuRules.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat {

namespace {
constexpr int kStoryEntryPadding = 190;
constexpr int kFreeplayScrollSteps = 26;
constexpr int kFreeplayStepPadding = 8;
} // namespace

// Jumps to the opposite end instead of taking a remainder: with a count of 4, both 4 and 9 give 0,
// and both -1 and -5 give 3.
int MenuRules::WrapList(int value, int count) {
    if (value > count - 1)
        return 0;
    if (value < 0)
        return count - 1;
    return value;
}

bool MenuRules::ChooserInRange(int value, int count) {
    return value >= 0 && value < count;
}

// Also repairs a value that is out of range: with a count of 5, 0 and 9 both give 4. An empty list
// gives 0.
int MenuRules::ChooserLeft(int value, int count) {
    if (count <= 0)
        return 0;
    if (value - 1 < 0 || value - 1 >= count)
        return count - 1;
    return value - 1;
}

// With a count of 5, 4 wraps to 0, and a stray -3 also gives 0 rather than -2.
int MenuRules::ChooserRight(int value, int count) {
    if (count <= 0)
        return 0;
    if (value + 1 >= count || value + 1 < 0)
        return 0;
    return value + 1;
}

// The operation is a case number for MoveListPlan: 3 after running past the end, 2 after running
// before the start, -1 for no wrap. With lenght 0, selected 0 yields operation 3, which the plan
// turns into no movement.
MenuRules::FreeplayWrap MenuRules::WrapFreeplay(int selected, int lenght) {
    FreeplayWrap wrap{selected, -1};
    if (wrap.selected > lenght - 1) {
        wrap.selected = 0;
        wrap.operation = 3;
    }
    if (wrap.selected < 0) {
        wrap.selected = lenght - 1;
        wrap.operation = 2;
    }
    return wrap;
}

// Returns a step count and the signed padding of one step. A single move is 26 * 8 = 208. A wrap
// covers lenght entries: for five, 26 * 40 = 1040, which less one 208 move is the 832 between the
// first and last entry.
MenuRules::ScrollPlan MenuRules::MoveListPlan(int operation, int lenght) {
    switch (operation) {
    case 0:
        return {kFreeplayScrollSteps, kFreeplayStepPadding};
    case 1:
        return {kFreeplayScrollSteps, -kFreeplayStepPadding};
    case 2:
        if (lenght <= 0)
            return {0, 0};
        return {kFreeplayScrollSteps, -kFreeplayStepPadding * lenght};
    case 3:
        if (lenght <= 0)
            return {0, 0};
        return {kFreeplayScrollSteps, kFreeplayStepPadding * lenght};
    default:
        return {0, 0};
    }
}

int MenuRules::FreeplayEntryHeight() {
    return kFreeplayScrollSteps * kFreeplayStepPadding;
}

int MenuRules::ScrollPadding(int start, int target, float elapsed) {
    // Clamping makes a late frame end exactly on target instead of overshooting.
    const float t = std::clamp(elapsed, 0.0f, 1.0f);
    const float value = static_cast<float>(start) + (static_cast<float>(target - start)) * t;
    // Rounds toward zero: from 0 to -190 at 0.33 the value is about -62.7, which gives -62.
    return static_cast<int>(std::trunc(value));
}

int MenuRules::ScrollTarget(int mode, int current) {
    if (mode == 0)
        return current + kStoryEntryPadding;
    if (mode == 1)
        return current - kStoryEntryPadding;
    // Any other mode returns to the padding of week 0.
    return 0;
}

// Week 3 sits at -570, the same place three ScrollTarget moves of mode 1 reach from 0.
int MenuRules::StoryPaddingForWeek(int week) {
    return -kStoryEntryPadding * week;
}

std::string MenuRules::TrackListText(const std::vector<std::string> &tracks) {
    std::string joined;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (i > 0)
            joined += '.';
        // A dot inside a track name is split too: "A.b" and "C" come out as "A, b, C".
        joined += tracks[i];
    }
    std::string out;
    out.reserve(joined.size() + tracks.size() * 2);
    for (char c : joined) {
        if (c == '.')
            out += ", ";
        else
            out += c;
    }
    return out;
}

std::string MenuRules::WeekScoreText(int32_t score) {
    return "SCORE: " + std::to_string(score);
}

std::string MenuRules::WeekScoreKey(int week) {
    // The spelling is part of the key; changing it would orphan scores already stored under it.
    return "slectedWeek" + std::to_string(week);
}

std::string MenuRules::LiveModKey(int stage) {
    return "liveMod" + std::to_string(stage);
}

const char *MenuRules::DifficultyName(int difficulty) {
    switch (difficulty) {
    case 0:
        return "Easy";
    case 1:
        return "Normal";
    case 2:
        return "Hard";
    default:
        return "";
    }
}

std::string MenuRules::FreeplayStatsText(int32_t currentScore, int32_t missedHits,
                                         int32_t highestSickCombo, int difficulty) {
    return "Stats:\n\nScore:" + std::to_string(currentScore) +
           "\n\nMisses:" + std::to_string(missedHits) +
           "\n\nCombo:" + std::to_string(highestSickCombo) + "\n\nSelected Difficulty:\n\n< " +
           DifficultyName(difficulty) + " >";
}

std::vector<std::string> MenuRules::CaptionLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= lets the text after the last newline be read, even when empty. At the end of the
    // text, start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines of only spaces and tabs are dropped, while other lines keep their indentation.
        if (line.find_first_not_of(" \t") != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::pair<std::string, std::string> MenuRules::SplitCaption(const std::string &line) {
    const size_t dash = line.find('-');
    if (dash == std::string::npos)
        return {line, std::string()};
    // Only the first two parts are shown; a third part after another "-" is dropped.
    const size_t next = line.find('-', dash + 1);
    // For "A-B-C" the dashes are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the result is "A"
    // and "B". Spaces around a dash are kept.
    const size_t secondLen = next == std::string::npos ? std::string::npos : next - dash - 1;
    return {line.substr(0, dash), line.substr(dash + 1, secondLen)};
}

void MenuRules::SortByCreation(std::vector<SongFolder> &folders) {
    std::sort(folders.begin(), folders.end(), [](const SongFolder &a, const SongFolder &b) {
        if (a.createdNs != b.createdNs)
            return a.createdNs < b.createdNs;
        // std::sort is not stable, so the name settles equal times and keeps the order the same on
        // every run.
        return a.name < b.name;
    });
}

// Only the whole names "." and ".." are refused, so "a..b" passes. Separators of both styles are
// refused on every platform, and so is a null character, where C file functions would cut the name
// short.
bool MenuRules::IsSafePathPiece(const std::string &name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

} // namespace Marrowbeat
