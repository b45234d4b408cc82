// The 33 built-in songs by week: a freeplay title that is one of them plays on its week's stage.
#pragma once

#include <optional>
#include <string_view>

namespace Marrowbeat {

class BuiltInSongTable final {
public:
    static constexpr int kWeeks = 11;
    static constexpr int kSongs = 33;

    struct Entry {
        std::string_view title;
        int week;
        int index; // position of the song in its week, from 0
    };

    // Exact, case-sensitive lookup.
    static std::optional<Entry> Find(std::string_view title);
    static const Entry &At(int i); // 0 <= i < kSongs, in week order
    // Number of songs of a week, 0 for a week outside the table.
    static int SongsInWeek(int week);
};

} // namespace Marrowbeat
