// Songs that cannot start: the real game, headless, on a copy of the assets with one file
// broken. Such a song says why, goes back to the menu and leaves the stored data alone.
#include "formats/PlayerStat.h"

#include "common/GameProcess.h"
#include "common/ShadowAssets.h"
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using MbTest::ReadText;

// What one run leaves behind. Only ReadText is taken from MbTest, so the plain name GameRun means
// this struct here and not the one in SongRun.h.
struct GameRun {
    int exitCode = -1;
    std::string log;
    std::string judgements;
};

class SongRefusalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name with '/' turned into '_', so the freeplay and story
        // runs of one test keep their files apart.
        root = fs::path(MB_BINARY_DIR) / "e2e-refusals" / MbTest::TestFolderName();
        fs::remove_all(root);
        fs::create_directories(root / "data" / "songdata" / "Tutorame");
        // Statistics of an earlier play, which a refused song must not touch.
        const Marrowbeat::PlayerStat earlier{41, 7, 120, 130, 90, 1150, 10};
        const std::vector<uint8_t> bytes = earlier.ToNrbf();
        stored = std::string(bytes.begin(), bytes.end());
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the game starts. Binary mode keeps them as they are for the later comparison.
        std::ofstream(root / "data" / "songdata" / "Tutorame" / "stats.dat", std::ios::binary)
            << stored;
    }

    // Runs the game once and collects its exit code and logs. The keys of replaced are paths below
    // the assets folder, the values the contents put there instead; options come last on the
    // command line and choose what is played.
    GameRun Start(const std::map<std::string, std::string> &replaced,
                  const std::vector<std::string> &options) {
        const fs::path assets = root / "assets";
        MbTest::ShadowAssets(fs::path(MB_BINARY_DIR) / "assets", assets, replaced);
        const fs::path logFile = root / "game.log";
        const fs::path judgements = root / "judgements";
        std::vector<std::string> args = {MB_GAME_EXE,       "--headless",
                                         "--frames",        "1200",
                                         "--data-dir",      (root / "data").string(),
                                         "--assets",        assets.string(),
                                         "--judgement-log", judgements.string(),
                                         "--until-scene",   "0"};
        args.insert(args.end(), options.begin(), options.end());
        GameRun run;
        run.exitCode = MbTest::RunGameProcess(args, logFile.string());
        // Read after the process has ended, so the logs are complete. A file that was not written
        // reads as empty text.
        run.log = ReadText(logFile);
        run.judgements = ReadText(judgements);
        return run;
    }

    std::string StoredStats() const {
        return ReadText(root / "data" / "songdata" / "Tutorame" / "stats.dat");
    }

    fs::path root;
    std::string stored;
};

// The name ends up in the test's name, where gtest takes only letters, digits and underscores.
struct Mode {
    const char *name;
    std::vector<std::string> options;
};

// SongRefusalTest is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class UndecodableMusicTest : public SongRefusalTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(UndecodableMusicTest, TheSongDoesNotStartAndTheStatisticsStay) {
    // The file exists but holds 4096 times the letter Z, without the "OggS" mark an Ogg stream
    // begins with, so it is the decoding that fails.
    const GameRun run =
        Start({{"songs/Tutorame/Inst.ogg", std::string(4096, '\x5a')}}, GetParam().options);
    // Back in the menu (--until-scene 0), well before the frames run out.
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_NE(run.log.find("[error] The song \"Tutorame\" cannot start: its instrumental "),
              std::string::npos)
        << run.log;
    EXPECT_EQ(run.judgements.find("start"), std::string::npos) << run.judgements;
    EXPECT_EQ(run.judgements.find("end"), std::string::npos) << run.judgements;
    EXPECT_EQ(StoredStats(), stored);
    // Story mode does not move on to the week's next song.
    const std::string settings = ReadText(root / "data" / "settings.txt");
    EXPECT_EQ(settings.find("liveMod0"), std::string::npos) << settings;
    EXPECT_EQ(run.log.find("this currentWeekSong 1"), std::string::npos) << run.log;
}

// Story mode is given no song name: its run passes only if week 0 comes to Tutorame, the song with
// the broken music.
INSTANTIATE_TEST_SUITE_P(Modes, UndecodableMusicTest,
                         ::testing::Values(Mode{"freeplay", {"--play", "Tutorame"}},
                                           Mode{"story", {"--story", "0"}}),
                         [](const auto &param) { return std::string(param.param.name); });

// A chart with a bad tempo and the end of the error it must cause, beginning with the line and
// column.
struct TempoCase {
    const char *name;
    const char *chart;
    const char *message; // after the chart's file name
};

class BadTempoTest : public SongRefusalTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(BadTempoTest, IsRefusedAsABadChart) {
    const TempoCase &c = GetParam();
    const GameRun run = Start({{"songs/Tutorame/normal.json", c.chart}}, {"--play", "Tutorame"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // The message holds the chart's full path, so it is built from the same assets folder that
    // Start hands to the game.
    const std::string file = (root / "assets" / "songs" / "Tutorame" / "normal.json").string();
    EXPECT_NE(
        run.log.find("[error] The song \"Tutorame\" cannot start: bad chart: " + file + c.message),
        std::string::npos)
        << run.log;
    EXPECT_EQ(run.judgements.find("start"), std::string::npos) << run.judgements;
    EXPECT_EQ(StoredStats(), stored);
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, BadTempoTest,
    ::testing::Values(
        TempoCase{"zero",
                  R"({"song":{"song":"Tutorame","bpm":0,"speed":1,"needsVoices":true,)"
                  R"("notes":[{"mustHitSection":true,"sectionNotes":[[1000,0,400]]}]}})",
                  ":1:34: \"song.bpm\" is 0"},
        TempoCase{"negative",
                  R"({"song":{"song":"Tutorame","bpm":-120,"speed":1,"needsVoices":true,)"
                  R"("notes":[{"mustHitSection":true,"sectionNotes":[[1000,0,400]]}]}})",
                  ":1:34: \"song.bpm\" is -120"},
        TempoCase{"change",
                  R"({"song":{"song":"Tutorame","bpm":120,"speed":1,"needsVoices":true,)"
                  "\n"
                  R"("notes":[{"mustHitSection":true,"sectionNotes":[[1000,0,400]],)"
                  R"("changeBPM":true,"bpm":0}]}})",
                  ":2:86: \"song.notes[0].bpm\" is 0"}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
