// The built-in week table: what story mode and freeplay are built from.
#include "formats/WeekList.h"
#include "formats/FormatError.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

TEST(WeekListTest, ReadsEveryWeekWithItsDefaults) {
    const auto weeks = WeekList::Parse(
        R"([{"name":"Old Marrow","songs":["Marrowlane","Cobblestone"],"preview":"w1.png"},)"
        R"({"songsPath":"extra/","name":"Frost","songs":[]}])",
        "weeks.json");
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].name, "Old Marrow");
    EXPECT_EQ(weeks[0].songsPath, "songs/");
    EXPECT_EQ(weeks[0].preview, "w1.png");
    EXPECT_EQ(weeks[0].songs, (std::vector<std::string>{"Marrowlane", "Cobblestone"}));
    EXPECT_EQ(weeks[1].songsPath, "extra/");
    EXPECT_TRUE(weeks[1].songs.empty());
}

TEST(WeekListTest, BrokenTablesNameTheFileAndWhatIsWrong) {
    const char *const bad[] = {
        R"({"name":"x"})",                        // not a list
        R"([{"songs":[]}])",                      // no name
        R"([{"name":"x","songs":"Marrowlane"}])", // songs not a list
        R"([{"name":"x","songs":[7]}])",          // a song that is not a name
        R"([{"name":"x","songs":[],}])",          // not JSON
    };
    for (const char *text : bad) {
        try {
            WeekList::Parse(text, "assets/weeks.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find("assets/weeks.json"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
} // namespace Marrowbeat
