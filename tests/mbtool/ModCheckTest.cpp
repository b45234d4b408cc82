// mbtool mod-check on a mod folder made by the mod tests' builder.
#include "mbtool/MbTool.h"

#include "common/ModFixture.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

using Marrowbeat::JsonDocument;
using Marrowbeat::MbTool;

namespace {

namespace fs = std::filesystem;

// Builds a complete, valid mod for each test, which then breaks one or more parts of it and reads
// the report. Check always looks at the folder in mod, so a test that rebuilds the mod must assign
// it again.
class ModCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(MB_BINARY_DIR) / "mbtool-modcheck" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        // The folder must exist before the copy, and the copy before the mod is built from it. The
        // copy stays beside the mod, not inside it, and later serves as the target of links that
        // lead out of the mod.
        fs::create_directories(dir);
        // A built-in instrumental: mod-check reads its headers.
        fs::copy_file(fs::path(MB_BINARY_DIR) / "assets" / "songs" / "Tutorame" / "Inst.ogg",
                      dir / "inst.ogg");
        mod = MbTest::ShowcaseMod::Write(dir, dir / "inst.ogg");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the exit code and leaves the JSON report in out. Problems make it 1, while warnings
    // alone leave it at kOk.
    int Check() {
        out.str("");
        err.str("");
        return MbTool::Run({"mod-check", mod.string()}, out, err);
    }

    fs::path dir;
    fs::path mod;
    std::ostringstream out;
    std::ostringstream err;
};

// The baseline for the other tests: the untouched mod must give no problems and no warnings, so
// whatever they find comes from what they changed.
TEST_F(ModCheckTest, ReportsWhatTheGameWouldLoad) {
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    const auto root = doc.root();
    EXPECT_TRUE(root["loads"].RequireBool());
    EXPECT_EQ(root["title"].RequireString(), "Showcase Mod");
    const auto characters = root["characters"].Items();
    // An ASSERT, because the lines below index into the list and must not run if it is empty.
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0]["name"].RequireString(), "Moddy");
    EXPECT_EQ(characters[0]["frames"]["Sing Up"].RequireInt(), 2);
    ASSERT_EQ(root["weeks"].Items().size(), 1u);
    EXPECT_EQ(root["weeks"][0]["tracks"][0].RequireString(), "Modsong");
    const auto songs = root["songs"].Items();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["stage"].RequireString(), "Garden");
    const char *names[3] = {"easy", "normal", "hard"};
    for (int d = 0; d < 3; ++d) {
        // The expected count comes from the builder, so changing the generated charts does not
        // break this check.
        EXPECT_EQ(songs[0]["difficulties"][names[d]]["playerNotes"].RequireInt(),
                  MbTest::ShowcaseMod::PlayerNotes(d))
            << names[d];
        EXPECT_EQ(songs[0]["difficulties"][names[d]]["opponent"].RequireString(), "Moddy");
    }
    EXPECT_TRUE(songs[0]["instrumental"].RequireBool());
    // The showcase mod has no voices, so the flag is false and the audio list further down has no
    // entry for them, without that being a warning.
    EXPECT_FALSE(songs[0]["voices"].RequireBool());
    const auto inst = songs[0]["audio"]["Inst.ogg"];
    EXPECT_EQ(inst["format"].RequireString(), "Ogg Vorbis");
    EXPECT_GT(inst["rate"].RequireInt(), 0);
    EXPECT_GE(inst["channels"].RequireInt(), 1);
    // The values are only bounded, since the track is a real song of the game that may be replaced
    // by one of another length.
    EXPECT_GT(inst["seconds"].RequireDouble(), 10.0);
    EXPECT_TRUE(songs[0]["audio"]["Voices.ogg"].IsMissing());
    ASSERT_EQ(root["stages"].Items().size(), 1u);
    EXPECT_EQ(root["stages"][0]["pieces"].RequireInt(), 3);
    EXPECT_TRUE(root["problems"].Items().empty());
    EXPECT_TRUE(root["warnings"].Items().empty()) << out.str();
}

TEST_F(ModCheckTest, AModTheGameWouldSkipExitsOneWithTheProblem) {
    // From Stages/Garden, three steps up already leave the mod folder and the fourth leaves the
    // test's own folder. No secret.png is created, yet the reason must say "refused": the path is
    // rejected for where it leads, not because the file is missing.
    MbTest::WriteFile(mod / "Stages" / "Garden" / "lamp.xml",
                      "<TextureAtlas imagePath=\"../../../../secret.png\"/>");
    ASSERT_EQ(Check(), 1) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    EXPECT_FALSE(doc.root()["loads"].RequireBool());
    const auto problems = doc.root()["problems"].Items();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0]["file"].RequireString().find("secret.png"), std::string::npos);
    EXPECT_NE(problems[0]["reason"].RequireString().find("refused"), std::string::npos);
}

// One chart is gone and one is cut off in the middle. Both vanish from the difficulties and give a
// warning, while normal.json stays playable and the mod still loads.
TEST_F(ModCheckTest, SongProblemsAreWarningsAndTheModStillLoads) {
    fs::remove(mod / "Songs" / "Modsong" / "hard.json");
    MbTest::WriteFile(mod / "Songs" / "Modsong" / "easy.json", "{\"song\": ");
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    const auto difficulties = doc.root()["songs"][0]["difficulties"];
    EXPECT_TRUE(difficulties["hard"].IsMissing());
    EXPECT_TRUE(difficulties["easy"].IsMissing());
    EXPECT_FALSE(difficulties["normal"].IsMissing());
    // Each warning becomes one "file: reason" line, so a single search can require that a reason
    // belongs to a certain file.
    std::string warnings;
    for (const auto &w : doc.root()["warnings"].Items()) {
        warnings += w["file"].RequireString() + ": " + w["reason"].RequireString() + "\n";
    }
    EXPECT_NE(warnings.find("hard.json: \"Modsong\" has no Hard chart"), std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("easy.json"), std::string::npos) << warnings;
}

TEST_F(ModCheckTest, AModWithThreeDifferentProblemsGivesThreeProblems) {
    // The three faults lie in unrelated parts of the mod, so a check that stopped at the first one
    // would report fewer than three.
    MbTest::WriteFile(mod / "meta.json", "{\"title\": [");
    fs::remove(mod / "Characters" / "moddy" / "icon-ded.png");
    fs::remove(mod / "Weeks" / "week1" / "img.png");
    ASSERT_EQ(Check(), 1) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    const auto problems = doc.root()["problems"].Items();
    ASSERT_EQ(problems.size(), 3u) << out.str();
    const char *files[3] = {"meta.json", "Characters/moddy/icon-ded.png", "Weeks/week1/img.png"};
    // Problems are compared by position, so their order is part of what is tested: the mod's own
    // data, then characters, then weeks.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(problems[static_cast<std::size_t>(i)]["file"].RequireString().find(files[i]),
                  std::string::npos)
            << out.str();
    }
    // What is sound is still listed: the song and the stage.
    EXPECT_EQ(doc.root()["songs"].Items().size(), 1u);
    EXPECT_EQ(doc.root()["stages"].Items().size(), 1u);
    // The only character lost an icon it needs, so it is left out of the list altogether.
    EXPECT_TRUE(doc.root()["characters"].Items().empty());
}

TEST_F(ModCheckTest, WarnsAboutWhatTheGameRefusesOrLeavesOutWhenItIsPicked) {
    // Computed once from the first build, and still right after each rebuild only because the
    // builder uses the same showcase folder every time.
    const fs::path song = mod / "Songs" / "Modsong";
    struct Case {
        const char *name;
        // Runs after the mod has been rebuilt. The lambdas capture by reference, so they see the
        // mod path assigned in the loop.
        std::function<void()> breakIt;
        const char *file;
        const char *says;
    };
    const Case cases[] = {
        {"a tempo of 0",
         [&] {
             std::string chart = MbTest::Chart("Modsong", "Moddy", 4, 1);
             // Replaces the 9 characters of "bpm":100. If the generated chart stopped containing
             // that text, find would give npos and replace would throw, so the case cannot pass by
             // changing nothing.
             chart.replace(chart.find("\"bpm\":100"), 9, "\"bpm\":0");
             MbTest::WriteFile(song / "normal.json", chart);
         },
         "Songs/Modsong/normal.json", "above 0 beats per minute"},
        {"a note in no lane",
         [&] {
             std::string chart = MbTest::Chart("Modsong", "Moddy", 4, 2);
             // Changes only the first note with type 1 and length 0, giving it type -3; one bad
             // note is enough for the warning.
             chart.replace(chart.find(",1,0]"), 5, ",-3,0]");
             MbTest::WriteFile(song / "hard.json", chart);
         },
         "Songs/Modsong/hard.json", "Invalid note data"},
        {"an instrumental that is a link out of the mod",
         [&] {
             // A link cannot be created where a file already exists, so the real track goes first.
             // The voices case below needs no such step, as the mod has none.
             fs::remove(song / "Inst.ogg");
             fs::create_symlink(dir / "inst.ogg", song / "Inst.ogg");
         },
         "Songs/Modsong/Inst.ogg", "leads outside the mod folder"},
        {"voices that are a link out of the mod",
         [&] { fs::create_symlink(dir / "inst.ogg", song / "Voices.ogg"); },
         "Songs/Modsong/Voices.ogg", "leads outside the mod folder"},
        {"a stage image that does not decode",
         [&] {
             std::vector<std::uint8_t> png =
                 MbTest::EncodePng(MbTest::Pixels(64, 64, {10, 200, 30, 255}));
             // A PNG starts with 8 signature bytes and a 25-byte header chunk, so from byte 45 on
             // the image size is left alone, and the last 20 bytes cover the 12-byte end chunk.
             // The file still looks like a PNG of the right size, and only decoding it shows the
             // damage.
             for (std::size_t i = 45; i < png.size() - 20; ++i) {
                 png[i] ^= 0x5a; // the header stays, the pixel data is garbage
             }
             MbTest::WriteFile(mod / "Stages" / "Garden" / "floor.png", png);
         },
         "Stages/Garden/floor.png", "the build stops at this piece"},
        {"a week naming a song the mod does not have",
         [&] { MbTest::WriteWeek(mod, "week1", "Moddy's Week\nModsong\nNowhere\n"); },
         "Weeks/week1/weekData.txt", "\"Nowhere\", which is not a folder of this mod's Songs"},
        {"a stage that places two singers nowhere",
         [&] {
             MbTest::WriteFile(mod / "Stages" / "Garden" / "stage.json",
                               std::string(R"({"levelObjects":[],"enemyPos":{"x":-4,"y":-3}})"));
         },
         "Stages/Garden/stage.json",
         "has no bfPos, gfPos: those singers stand at (0, 0), on top of each other"},
        {"voices the game cannot play",
         [&] { MbTest::WriteFile(song / "Voices.ogg", std::string("OggS not really")); },
         "Songs/Modsong/Voices.ogg", "; the song plays without voices"},
        {"a song named like a built-in song",
         [&] { fs::create_directories(mod / "Songs" / "Tutorame"); }, "Songs/Tutorame",
         "a built-in song is called \"Tutorame\" too"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh mod. Without this the damage of earlier cases would
        // remain, and a warning could come from the wrong one.
        fs::remove_all(dir / "showcase");
        mod = MbTest::ShowcaseMod::Write(dir, dir / "inst.ogg");
        c.breakIt();
        ASSERT_EQ(Check(), MbTool::kOk) << out.str();
        const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
        bool found = false;
        for (const auto &w : doc.root()["warnings"].Items()) {
            // File and reason must match within the same warning; finding them in two different
            // entries does not count.
            found = found || (w["file"].RequireString().find(c.file) != std::string::npos &&
                              w["reason"].RequireString().find(c.says) != std::string::npos);
        }
        EXPECT_TRUE(found) << out.str();
    }
}

TEST_F(ModCheckTest, NamesTwoModsShareAreWarnedAboutWithTheOneTheGameTakes) {
    // A second mod beside it, loading first ("early" < "showcase"), with the same song and
    // character names.
    const fs::path early = dir / "early";
    MbTest::WriteMeta(early, "Early", "");
    // The folder is called "twin" but the record inside says "Moddy", so the clash has to be found
    // by the character's name and not by its folder.
    MbTest::WriteCharacter(early / "Characters" / "twin", "Moddy", 100, 80);
    // An empty song folder is enough, because songs clash by folder name.
    fs::create_directories(early / "Songs" / "Modsong");
    // Only the showcase mod is checked, so the tool has to look at the folders next to it. The two
    // rules run opposite ways: the first mod to load wins for a song, the last for a character.
    ASSERT_EQ(Check(), MbTool::kOk) << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    std::string warnings;
    for (const auto &w : doc.root()["warnings"].Items()) {
        warnings += w["file"].RequireString() + ": " + w["reason"].RequireString() + "\n";
    }
    EXPECT_NE(warnings.find("Songs/Modsong: the mod \"early\" has a song \"Modsong\" too: "
                            "--play plays the one of \"early\", which loads first"),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("character.dat: the mod \"early\" has a character \"Moddy\" too: a "
                            "chart naming it gets the one of \"showcase\", which loads last"),
              std::string::npos)
        << warnings;
}

TEST_F(ModCheckTest, AModWithoutATitleIsCalledByItsFolder) {
    // The file is valid JSON and lacks only the title, so the folder name steps in and the mod
    // still loads.
    MbTest::WriteFile(mod / "meta.json", "{\"description\": \"no title\"}");
    ASSERT_EQ(Check(), MbTool::kOk) << out.str();
    EXPECT_EQ(JsonDocument::Parse(out.str(), "mod-check").root()["title"].RequireString(),
              "showcase");
}

TEST_F(ModCheckTest, LeftoversOfInterruptedSavesAreWarnedAbout) {
    // An editor export killed mid-write leaves its temporary file beside the target.
    const fs::path leftover = mod / "Stages" / "stage.json.tmp-4242-0";
    fs::create_directories(leftover.parent_path());
    MbTest::WriteFile(leftover, std::string("{\"levelName\":"));
    // Also contains ".tmp-", but without the two numbers that follow it in the leftover's name. It
    // belongs to the mod's maker and must not be reported.
    MbTest::WriteFile(mod / "notes.tmp-mine", std::string("not ours"));
    ASSERT_EQ(Check(), MbTool::kOk) << err.str() << out.str();
    const JsonDocument doc = JsonDocument::Parse(out.str(), "mod-check");
    std::string warnings;
    for (const auto &w : doc.root()["warnings"].Items()) {
        warnings += w["file"].RequireString() + ": " + w["reason"].RequireString() + "\n";
    }
    EXPECT_NE(
        warnings.find(leftover.string() + ": is a temporary file an interrupted save left behind"),
        std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find("notes.tmp-mine"), std::string::npos) << warnings;
}

// Calls the tool directly because Check always passes the valid mod. The streams are not cleared,
// since only the exit codes matter here.
TEST_F(ModCheckTest, RefusesWhatIsNotAFolder) {
    EXPECT_EQ(MbTool::Run({"mod-check", (dir / "nothing").string()}, out, err), MbTool::kBadInput);
    EXPECT_EQ(MbTool::Run({"mod-check"}, out, err), MbTool::kUsage);
}

} // namespace
