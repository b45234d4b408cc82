// The menus' pure rules: list wraps, scroll paddings, labels and setting keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Marrowbeat {

// Everything the menu panels compute without touching a scene object, so that the
// wraps, paddings and texts can be checked on their own.
class MenuRules final {
public:
    MenuRules() = delete;

    // The main-menu list and the difficulty arrows: one step past either end lands on
    // the other end. count must be at least 1.
    static int WrapList(int value, int count);

    // The option choosers: one step left of the first choice is the last, one step
    // right of the last is the first. A value that is out of range (the list of choices
    // got shorter since it was stored) moves to the first choice on the right step and
    // to the last on the left step.
    static int ChooserLeft(int value, int count);
    static int ChooserRight(int value, int count);
    static bool ChooserInRange(int value, int count);

    // The freeplay list's wrap after a move, with the MoveList operation it starts
    // (3 from the last entry to the first, 2 from the first to the last, -1 none).
    struct FreeplayWrap {
        int selected;
        int operation;
    };
    static FreeplayWrap WrapFreeplay(int selected, int lenght);

    // One MoveList scroll: the number of steps and the top-padding change per step.
    struct ScrollPlan {
        int steps;
        int perStep;
    };
    static ScrollPlan MoveListPlan(int operation, int lenght);
    // The freeplay list's padding change of one entry (one whole MoveList down is minus this).
    static int FreeplayEntryHeight();

    // The story list's scroll: top padding at a point of the scroll (elapsed is clamped
    // to 1), cut toward zero to a whole number.
    static int ScrollPadding(int start, int target, float elapsed);
    // Target padding of Scroll(mode): one entry (190) up for mode 0, down for mode 1,
    // and 0 for any other mode.
    static int ScrollTarget(int mode, int current);
    // The padding the story list opens at for a week.
    static int StoryPaddingForWeek(int week);

    // "a, b, c" from the week's tracks (a full stop inside a name becomes ", " too).
    static std::string TrackListText(const std::vector<std::string> &tracks);
    static std::string WeekScoreText(int32_t score);
    static std::string WeekScoreKey(int week);
    static std::string LiveModKey(int stage);

    static const char *DifficultyName(int difficulty);
    static std::string FreeplayStatsText(int32_t currentScore, int32_t missedHits,
                                         int32_t highestSickCombo, int difficulty);

    // The title's caption lines: one caption per line, blank lines (and a trailing line
    // feed) are not captions. Carriage returns of files saved on Windows are dropped.
    static std::vector<std::string> CaptionLines(const std::string &text);
    // A caption's two parts, split at the first "-"; without one the second is empty.
    static std::pair<std::string, std::string> SplitCaption(const std::string &line);

    // A statistics folder found on disk, with the time it was created.
    struct SongFolder {
        std::string name;
        int64_t createdNs = 0;
    };
    // Oldest first; folders created at the same moment keep name order so that the
    // list does not shuffle between runs.
    static void SortByCreation(std::vector<SongFolder> &folders);

    // A song or folder name taken from disk or from a mod: usable as one path piece
    // (not empty, not "." or "..", no separators, no NUL).
    static bool IsSafePathPiece(const std::string &name);
};

} // namespace Marrowbeat
