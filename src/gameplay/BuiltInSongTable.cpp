/*
 * Holds a fixed table of songs with their week and place in it, and answers lookups by scanning
 * it.
 */
#include "gameplay/BuiltInSongTable.h"

#include <array>

namespace Marrowbeat {

namespace {
// Kept in step with content/weeks.json (a test compares them).
constexpr std::array<BuiltInSongTable::Entry, BuiltInSongTable::kSongs> kTable{{
    {"Tutorame", 0, 0},    {"Bonewalk", 0, 1},    {"Hollowstep", 0, 2},  {"Marrowlane", 1, 0},
    {"Cobblestone", 1, 1}, {"Lanternrush", 1, 2}, {"Gravelhymn", 2, 0},  {"Creakwood", 2, 1},
    {"Ninthbell", 2, 2},   {"Neondrift", 3, 0},   {"Staticbloom", 3, 1}, {"Skyline", 3, 2},
    {"Velvet", 4, 0},      {"Highline", 4, 1},    {"Sirocco", 4, 2},     {"Frostmarket", 5, 0},
    {"Tinsel", 5, 1},      {"Snowglobe", 5, 2},   {"Lastcarol", 5, 3},   {"Ironjaw", 6, 0},
    {"Anvilsong", 6, 1},   {"Skarn", 6, 2},       {"Ashchoir", 7, 0},    {"Foghorn", 7, 1},
    {"Pellor", 7, 2},      {"Knockout", 8, 0},    {"Roundhouse", 8, 1},  {"Harvest", 9, 0},
    {"Duskrelay", 9, 1},   {"Morrow", 9, 2},      {"Tidewalker", 10, 0}, {"Curtaincall", 10, 1},
    {"Tavin", 10, 2},
}};
} // namespace

// Returns a copy of the entry. Its title still views a string literal, so it stays valid for the
// whole run.
std::optional<BuiltInSongTable::Entry> BuiltInSongTable::Find(std::string_view title) {
    for (const Entry &e : kTable) {
        if (e.title == title) {
            return e;
        }
    }
    return std::nullopt;
}

// The index is not checked, so the caller must keep it within the range given in the header. The
// reference is into static data and does not expire.
const BuiltInSongTable::Entry &BuiltInSongTable::At(int i) {
    return kTable[static_cast<std::size_t>(i)];
}

// Counted from the rows because weeks differ in length: week 5 gives 4, week 8 gives 2, and week
// 11 matches no row and gives 0.
int BuiltInSongTable::SongsInWeek(int week) {
    int n = 0;
    for (const Entry &e : kTable) {
        if (e.week == week) {
            ++n;
        }
    }
    return n;
}

} // namespace Marrowbeat
