// The built-in week table and the stage descriptions that carry each week's songs.
#include "content/ContentAssets.h"

#include "formats/JsonDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace MbContentTest;
namespace fs = std::filesystem;

namespace {

// The position is the week's index, and the name is also the week's folder under stages, so the
// order here must match the week table.
const char *const kScenes[11] = {"weekTutorial", "week1Dady",    "week2Spooky", "week3Rulo",
                                 "week4Mom",     "week5Fennick", "week6Brask",  "week7Olgrim",
                                 "week8Pummel",  "week9Sorrel",  "week10tavin"};
// Parallel to kScenes. The counts add up to the 33 songs expected below: 3 in nine of the weeks, 4
// in week 5 and 2 in week 8.
const size_t kCounts[11] = {3, 3, 3, 3, 3, 4, 3, 3, 2, 3, 3};

} // namespace

// The size is asserted first because the loop indexes the two 11-entry arrays with the week's
// position.
TEST(WeekTable, ElevenWeeksWithTheSongCountsOfTheStageTable) {
    auto weeks = LoadWeeks();
    ASSERT_EQ(weeks.size(), 11u);
    size_t total = 0;
    // Collects the titles of all weeks together, so a title repeated within a week or across two
    // weeks makes the set smaller than the total, say 32 against 33. Titles name the folders under
    // songs, so two songs with one title would share their files.
    std::set<std::string> titles;
    for (size_t i = 0; i < weeks.size(); ++i) {
        EXPECT_EQ(weeks[i].index, static_cast<int>(i));
        EXPECT_EQ(weeks[i].scene, kScenes[i]);
        EXPECT_EQ(weeks[i].songs.size(), kCounts[i]) << weeks[i].scene;
        EXPECT_FALSE(weeks[i].name.empty());
        total += weeks[i].songs.size();
        titles.insert(weeks[i].songs.begin(), weeks[i].songs.end());
    }
    EXPECT_EQ(total, 33u);
    EXPECT_EQ(titles.size(), 33u) << "song titles must be unique";
}

TEST(WeekTable, FixedTitlesSitInTheirWeeks) {
    auto weeks = LoadWeeks();
    ASSERT_EQ(weeks.size(), 11u);
    // The tutorial song has to be the first of its week. The titles in the table below may stand
    // anywhere in theirs.
    EXPECT_EQ(weeks[0].songs.front(), "Tutorame");
    struct Fixed {
        int week;
        const char *title;
    };
    for (const Fixed &f :
         {Fixed{6, "Skarn"}, Fixed{7, "Pellor"}, Fixed{9, "Morrow"}, Fixed{10, "Tavin"}}) {
        const auto &songs = weeks[static_cast<size_t>(f.week)].songs;
        EXPECT_NE(std::find(songs.begin(), songs.end(), f.title), songs.end()) << f.title;
    }
}

// Checks the links that loading a week follows: from the week table to stage.json, and from there
// to charts, audio, characters and images. Song lists are compared position by position, so the
// same songs in another order fail.
TEST(WeekTable, EveryStageListsItsWeeksSongsAndTheFilesExist) {
    auto weeks = LoadWeeks();
    ASSERT_EQ(weeks.size(), 11u);
    for (const auto &w : weeks) {
        SCOPED_TRACE(w.scene);
        const fs::path folder = AssetsDir() / "stages" / w.scene;
        auto doc = Marrowbeat::JsonDocument::Load((folder / "stage.json").string());
        auto root = doc.root();
        // files and keys are parallel: the list under keys[k] names files[k] of each song. For
        // week 0 the first entry of "instsWeek" must be "songs/Tutorame/Inst.ogg".
        const char *files[5] = {"easy.json", "normal.json", "hard.json", "Inst.ogg", "Voices.ogg"};
        const char *keys[5] = {"easy", "normal", "hard", "instsWeek", "voicesWeek"};
        for (int k = 0; k < 5; ++k) {
            auto list = root[keys[k]].Items();
            // Asserted rather than expected, since a longer list would index past the end of
            // w.songs below.
            ASSERT_EQ(list.size(), w.songs.size()) << keys[k];
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(list[i].RequireString(), "songs/" + w.songs[i] + "/" + files[k]);
                EXPECT_TRUE(fs::is_regular_file(AssetsDir() / list[i].RequireString()))
                    << list[i].RequireString();
            }
        }
        // One entry per song. Only the count is checked, not what the entries hold.
        EXPECT_EQ(root["cutVideo"].Size(), w.songs.size());

        // The character table: "dad" and at least one more, each a built-in character folder,
        // and every chart's opponent is in it.
        std::set<std::string> table;
        for (const auto &c : root["characters"].Items()) {
            table.insert(c["name"].RequireString());
            EXPECT_TRUE(
                fs::is_regular_file(AssetsDir() / c["path"].RequireString() / "character.json"));
        }
        EXPECT_TRUE(table.count("dad"));
        EXPECT_GE(table.size(), 2u);
        // The opponent is the chart's song.player2, read here from the hard chart. It has to equal
        // a name in the table exactly, not a path.
        for (const auto &title : w.songs) {
            auto chart = Marrowbeat::JsonDocument::Load(
                (AssetsDir() / "songs" / title / "hard.json").string());
            EXPECT_TRUE(table.count(chart.root()["song"]["player2"].RequireString())) << title;
        }

        // Every piece's image (and, for animated pieces, its atlas and controller) is there.
        for (const auto &piece : root["levelObjects"].Items()) {
            const std::string image = piece["imageName"].RequireString();
            EXPECT_TRUE(fs::is_regular_file(folder / image)) << image;
            // The atlas takes the image's name with another extension, directly in the stage
            // folder: "a.png" needs "a.xml".
            if (piece["hasAnimation"].AsBool()) {
                EXPECT_TRUE(
                    fs::is_regular_file(folder / (fs::path(image).stem().string() + ".xml")))
                    << image;
            }
            // The controller is optional, but one that is named must exist.
            if (piece.Has("controller")) {
                EXPECT_TRUE(fs::is_regular_file(folder / piece["controller"].RequireString()));
            }
            // The shown-size test divides by this scale, so zero has no meaning there.
            EXPECT_GT(piece["_scale"]["x"].AsDouble(), 0.0);
        }
        for (const auto &extra : root["extraSingers"].Items())
            EXPECT_TRUE(fs::is_regular_file(AssetsDir() / extra["character"].RequireString() /
                                            "controller.json"));
    }
}

// A stage script refers to scene objects by name. This gathers the names the stage defines and
// looks up each reference among them, so renaming a piece in stage.json without its script fails
// here.
TEST(WeekTable, StageScriptsNameObjectsTheStageHas) {
    auto weeks = LoadWeeks();
    ASSERT_EQ(weeks.size(), 11u);
    // Stages left out of this map must have no script name, so giving one of them a script means
    // adding it here.
    const std::map<std::string, std::string> scripts = {
        {"week2Spooky", "SpookyBack"},      {"week5Fennick", "Quillon"},
        {"week6Brask", "braskbackgrond"},   {"week7Olgrim", "Week7Bg"},
        {"week9Sorrel", "SorrelBacground"}, {"week10tavin", "Week10Tavin"}};
    for (const auto &w : weeks) {
        SCOPED_TRACE(w.scene);
        auto doc = Marrowbeat::JsonDocument::Load(
            (AssetsDir() / "stages" / w.scene / "stage.json").string());
        auto root = doc.root();
        auto it = scripts.find(w.scene);
        EXPECT_EQ(root["script"]["name"].AsString(), it == scripts.end() ? "" : it->second);
        // The three main singers can be referenced on any stage, although they are not listed
        // among the pieces or the extra singers.
        std::set<std::string> objects = {"bf", "gf", "enemy"};
        for (const auto &piece : root["levelObjects"].Items())
            objects.insert(piece["name"].RequireString());
        for (const auto &extra : root["extraSingers"].Items())
            objects.insert(extra["name"].RequireString());
        for (const auto &[field, value] : root["script"].Members()) {
            // This member names the script itself, not an object. The remaining members are taken
            // as object references.
            if (field == "name")
                continue;
            EXPECT_TRUE(objects.count(value.RequireString()))
                << field << " -> " << value.RequireString();
        }
    }
}
