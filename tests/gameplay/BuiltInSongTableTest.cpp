/*
 * Checks the compiled-in song table by its week sizes, by single lookups and against the JSON week
 * file. Find maps an exact title to a week and a position in that week, both counted from 0. The
 * file comparison runs from file to table and then compares totals, so a song missing on either
 * side is noticed.
 */
#include "gameplay/BuiltInSongTable.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <string>

namespace Marrowbeat {
namespace {

TEST(BuiltInSongTableTest, WeekSizes) {
    const int expected[BuiltInSongTable::kWeeks] = {3, 3, 3, 3, 3, 4, 3, 3, 2, 3, 3};
    for (int w = 0; w < BuiltInSongTable::kWeeks; ++w) {
        EXPECT_EQ(BuiltInSongTable::SongsInWeek(w), expected[w]) << "week " << w;
    }
    // Week 11 is one past the last expected entry and must give 0 songs.
    EXPECT_EQ(BuiltInSongTable::SongsInWeek(11), 0);
}

TEST(BuiltInSongTableTest, LookupIsExactAndCaseSensitive) {
    auto e = BuiltInSongTable::Find("Lastcarol");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->week, 5);
    // Week 5 has four songs, so index 3 is its last.
    EXPECT_EQ(e->index, 3);
    EXPECT_FALSE(BuiltInSongTable::Find("lastcarol").has_value());
    EXPECT_FALSE(BuiltInSongTable::Find("Lastcarol ").has_value());
}

// The table holds the songs of the committed week file, week by week and in order.
TEST(BuiltInSongTableTest, MatchesTheWeekFile) {
    // Elements point into memory owned by the parser, so it must outlive the loops.
    simdjson::dom::parser parser;
    simdjson::dom::element weeks;
    ASSERT_EQ(parser.load(std::string(MB_TEST_DATA_DIR) + "/../../content/weeks.json").get(weeks),
              simdjson::SUCCESS);
    int seen = 0;
    for (simdjson::dom::element week : weeks.get_array()) {
        // The week number comes from the file's own index field, so the order of the entries in
        // the file does not matter.
        const auto w = static_cast<int>(week["index"].get_int64().value());
        int i = 0;
        for (simdjson::dom::element song : week["songs"].get_array()) {
            const std::string_view title = song.get_string().value();
            const auto e = BuiltInSongTable::Find(title);
            ASSERT_TRUE(e.has_value()) << title;
            EXPECT_EQ(e->week, w) << title;
            EXPECT_EQ(e->index, i) << title;
            ++i;
            ++seen;
        }
    }
    // The loops prove only that each song in the file is in the table. Equal totals rule out extra
    // table entries.
    EXPECT_EQ(seen, BuiltInSongTable::kSongs);
}

} // namespace
} // namespace Marrowbeat
