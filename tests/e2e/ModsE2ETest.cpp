// Mods end to end: the real game, headless, a hand-made mod folder (--mods-dir), the mods
// list, and a mod song played through freeplay on its mod stage with its mod opponent.
#include "common/GameProcess.h"
#include "common/ModFixture.h"
#include "common/ScreenshotColour.h"
#include "formats/PlayerStat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1;
    std::string log;
    bool Has(const std::string &text) const { return log.find(text) != std::string::npos; }
};

class ModsE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-mods" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "data");
        assets = fs::path(MB_BINARY_DIR) / "assets";
        mods = root / "mods";
        MbTest::ShowcaseMod::Write(mods, assets / "songs" / "Tutorame" / "Inst.ogg");
    }

    // Keys are pressed for 50 ms at the given milliseconds of the engine clock.
    GameRun Game(const std::vector<std::pair<int, std::string>> &presses, int frames,
                 std::vector<std::string> extra = {},
                 const std::vector<std::string> &scriptLines = {}) {
        const fs::path script = root / "input.script";
        {
            std::ofstream out(script);
            for (const auto &[ms, key] : presses) {
                out << ms << " key down " << key << "\n" << ms + 50 << " key up " << key << "\n";
            }
            for (const std::string &line : scriptLines) {
                out << line << "\n";
            }
        }
        std::vector<std::string> args = {MB_GAME_EXE,  "--headless",
                                         "--frames",   std::to_string(frames),
                                         "--data-dir", (root / "data").string(),
                                         "--assets",   assets.string(),
                                         "--mods-dir", mods.string(),
                                         "--script",   script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path logFile = root / "game.log";
        GameRun run;
        run.exitCode = MbTest::RunGameProcess(args, logFile.string());
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        run.log = text.str();
        return run;
    }

    // Half a second after the results screen of a run with these keys comes up (it waits
    // for Return), from a first run; -1 when it does not come up. *zeroClock (when given)
    // gets the engine clock at the song's note time 0 in that run, -1 without one.
    int ResultsAnswerTime(const std::vector<std::pair<int, std::string>> &presses, int frames,
                          std::vector<std::string> extra = {}, int *zeroClock = nullptr) {
        const fs::path judgements = root / "probe-judgements.txt";
        extra.insert(extra.end(), {"--judgement-log", judgements.string()});
        const GameRun probe = Game(presses, frames, extra);
        fs::remove_all(root / "data");
        fs::create_directories(root / "data");
        if (zeroClock != nullptr) {
            std::ifstream in(judgements);
            std::stringstream text;
            text << in.rdbuf();
            const std::string lines = text.str();
            const std::size_t zero = lines.find("zero clock=");
            *zeroClock = zero == std::string::npos ? -1 : std::atoi(lines.c_str() + zero + 11);
        }
        const std::size_t shown = probe.log.find("results song=");
        const std::size_t clock =
            shown == std::string::npos ? shown : probe.log.find(" clock=", shown);
        if (clock == std::string::npos) {
            return -1;
        }
        return std::atoi(probe.log.c_str() + clock + 7) + 500;
    }

    fs::path root;
    fs::path assets;
    fs::path mods;
};

// Title -> main menu at 0.5 s (the move takes 2.2 s).
const std::pair<int, std::string> kLeaveTitle{500, "Return"};

TEST_F(ModsE2ETest, TheModsListShowsEveryModFolderWithTheReasonOfASkippedOne) {
    MbTest::WriteMeta(mods / "b-broken", "Broken", "");
    MbTest::WriteFile(mods / "b-broken" / "meta.json", "{\"title\": [");
    MbTest::WriteMeta(mods / "c-plain", "Plain mod", "Only songs.");
    fs::create_directories(mods / "c-plain" / "Songs" / "Quiet");
    // Down three times selects "Mods", Return opens it. Then: one card down with the
    // arrow (310), a drag of 200 pixels down (back to 110), one wheel step up (back to
    // 30), and Escape to the main menu. A screenshot after each scroll.
    const std::vector<std::pair<double, int>> shots = {{6.3, 0}, {7.0, 310}, {7.7, 110}, {8.3, 30}};
    std::vector<std::string> options;
    for (const auto &[at, scroll] : shots) {
        options.push_back("--screenshot-at");
        options.push_back(std::to_string(at) + ":" +
                          (root / ("list-" + std::to_string(scroll) + ".png")).string());
    }
    const GameRun run =
        Game({kLeaveTitle,
              {3500, "DownArrow"},
              {3700, "DownArrow"},
              {3900, "DownArrow"},
              {4200, "Return"},
              {6500, "DownArrow"},
              {8800, "Escape"}},
             660, options,
             {"7200 pointer down 0 1230 300", "7250 pointer move 0 1230 400",
              "7300 pointer move 0 1230 500", "7350 pointer up 0 1230 500", "8000 wheel 1"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("mods: 2 loaded, 1 skipped")) << run.log;
    EXPECT_TRUE(run.Has("Mod \"b-broken\" skipped: ")) << run.log;
    const std::size_t opened = run.log.find("menu panel: mods");
    ASSERT_NE(opened, std::string::npos) << run.log;
    EXPECT_TRUE(run.Has("mods list: 3 cards")) << run.log;
    EXPECT_NE(run.log.find("menu panel: main menu", opened), std::string::npos) << run.log;
    // The showcase card's icon (yellow with a magenta square) follows every scroll: card i's
    // icon starts 130 + 310 i pixels from the top before scrolling.
    const std::array<std::uint8_t, 4> yellow = {250, 200, 40, 255};
    // The loaded mods come first, sorted by folder (c-plain, showcase), then b-broken.
    const int first = 1;
    int checked = 0;
    for (const auto &[at, scroll] : shots) {
        const std::string shot = (root / ("list-" + std::to_string(scroll) + ".png")).string();
        ASSERT_TRUE(fs::exists(shot)) << shot;
        const int top = 130 + 310 * first - scroll;
        if (top + 5 >= 90 && top + 35 <= 720) {
            EXPECT_GT(MbTest::ShareOf(shot, 115, top + 5, 40, 30, yellow), 0.9) << shot;
            // and starts there: the card's plate is above it
            if (top - 25 >= 90) {
                EXPECT_LT(MbTest::ShareOf(shot, 115, top - 25, 40, 20, yellow), 0.1) << shot;
            }
            ++checked;
        }
    }
    EXPECT_GE(checked, 2);
}

TEST_F(ModsE2ETest, AModSongPlaysItsOwnChartOnItsStageAndFreeplayShowsItsStatistics) {
    // Main menu -> freeplay (Down, Return); the list holds Tutorame (first start) and the
    // mod song; Down selects it, Space turns the bot on, Return plays it on Hard.
    const std::string shot = (root / "modsong.png").string();
    std::vector<std::pair<int, std::string>> keys = {kLeaveTitle,      {3500, "DownArrow"},
                                                     {3800, "Return"}, {7000, "DownArrow"},
                                                     {7400, "Space"},  {7800, "Return"}};
    int zero = -1;
    const int answer = ResultsAnswerTime(keys, 6000, {}, &zero);
    ASSERT_GT(answer, 0);
    ASSERT_GT(zero, 0);
    keys.push_back({answer, "Return"});
    // Back in freeplay after the song: select the mod song again.
    keys.push_back({answer + 4000, "DownArrow"});
    // The picture: 1.2 s into the chart, whenever loading let the song start. The first
    // section is the opponent's and has no notes: the camera rests on the opponent's side
    // and the opponent stands still.
    const std::string at = std::to_string((zero + 1200) / 1000.0);
    const GameRun run =
        Game(keys, (answer + 5000) * 60 / 1000, {"--screenshot-at", at + ":" + shot});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("mod song Modsong from ")) << run.log;
    EXPECT_TRUE(run.Has("mod stage Garden built from ")) << run.log;
    EXPECT_TRUE(run.Has("opponent Moddy: mod character 0")) << run.log;
    // The statistics are those of the mod's Hard chart, in the data folder.
    const fs::path stats = root / "data" / "songdata" / "Modsong" / "stats.dat";
    ASSERT_TRUE(fs::exists(stats)) << run.log;
    std::ifstream in(stats, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const Marrowbeat::PlayerStat s = Marrowbeat::PlayerStat::FromNrbf(bytes);
    EXPECT_EQ(s.hitNotes, MbTest::ShowcaseMod::PlayerNotes(2));
    EXPECT_EQ(s.missedHits, 0);
    EXPECT_FALSE(fs::exists(mods / "showcase" / "songdata"));
    // Back in freeplay, the mod song shows the statistics of that play.
    const int notes = MbTest::ShowcaseMod::PlayerNotes(2);
    EXPECT_TRUE(run.Has("freeplay stats of Modsong: score " + std::to_string(notes * 10) +
                        ", misses 0, combo " + std::to_string(notes)))
        << run.log;
    // The mod opponent stands at the mod stage's enemyPos, in the character's colour.
    ASSERT_TRUE(fs::exists(shot)) << run.log;
    EXPECT_GT(MbTest::ShareOf(shot, 330, 400, 50, 150, MbTest::kModCharacterColour), 0.5);
}

TEST_F(ModsE2ETest, FreeplayShowsTheStatisticsOfAModSongAfterItsPlay) {
    // A first run plays the mod song from the command line.
    const std::vector<std::string> play = {"--play", "Modsong",       "--bot", "--difficulty",
                                           "easy",   "--until-scene", "0"};
    const int answer = ResultsAnswerTime({}, 5000, play);
    ASSERT_GT(answer, 0);
    const GameRun first = Game({{answer, "Return"}}, answer * 60 / 1000 + 200, play);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_TRUE(fs::exists(root / "data" / "songdata" / "Modsong" / "stats.dat")) << first.log;
    // Then freeplay, Down to the mod song: its statistics show.
    const GameRun second =
        Game({kLeaveTitle, {3500, "DownArrow"}, {3800, "Return"}, {7000, "DownArrow"}}, 540);
    ASSERT_EQ(second.exitCode, 0) << second.log;
    const int notes = MbTest::ShowcaseMod::PlayerNotes(0);
    EXPECT_TRUE(second.Has("freeplay stats of Modsong: score " + std::to_string(notes * 10) +
                           ", misses 0, combo " + std::to_string(notes)))
        << second.log;
    // Listed once, with its mod.
    EXPECT_TRUE(second.Has("freeplay list: Tutorame, Modsong\n")) << second.log;
}

TEST_F(ModsE2ETest, AModSongWithoutAChartForTheDifficultyIsRefusedInFreeplay) {
    fs::remove(mods / "showcase" / "Songs" / "Modsong" / "hard.json");
    const GameRun run = Game(
        {kLeaveTitle, {3500, "DownArrow"}, {3800, "Return"}, {7000, "DownArrow"}, {7400, "Return"}},
        600);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("freeplay: \"Modsong\" has no Hard chart")) << run.log;
    EXPECT_FALSE(run.Has("Scene 1 loaded")) << run.log;
}

TEST_F(ModsE2ETest, TheTitleShowsTheModsLoading) {
    // Thirty more mods: headless runs build four a frame, so the title shows the count for
    // a few frames before the main menu can open.
    for (int i = 0; i < 30; ++i) {
        const fs::path mod = mods / ("extra" + std::to_string(i));
        MbTest::WriteMeta(mod, "Extra " + std::to_string(i), "");
        MbTest::WritePng(mod / "icon.png", MbTest::Pixels(64, 64, {20, 200, 90, 255}));
    }
    const std::string loading = (root / "loading.png").string();
    const std::string later = (root / "later.png").string();
    const GameRun run =
        Game({}, 60, {"--screenshot-at", "0.04:" + loading, "--screenshot-at", "0.9:" + later});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("mods: 31 loaded, 0 skipped")) << run.log;
    // The line "Loading mods n/31" sits at the bottom centre, light on the title.
    const std::array<std::uint8_t, 4> ink = {245, 240, 230, 255};
    const double during = MbTest::ShareOf(loading, 500, 665, 280, 30, ink);
    const double after = MbTest::ShareOf(later, 500, 665, 280, 30, ink);
    EXPECT_GT(during, after + 0.03) << during << " " << after;
}

} // namespace

namespace {

TEST_F(ModsE2ETest, ABrokenModChartIsRefusedNamingTheModsFile) {
    // A tempo of 0 on line 1 of the mod's own easy chart.
    const fs::path chart = mods / "showcase" / "Songs" / "Modsong" / "easy.json";
    std::string text = MbTest::Chart("Modsong", "Moddy", 4, 2);
    text.replace(text.find("\"bpm\":100"), 9, "\"bpm\":0");
    MbTest::WriteFile(chart, text);
    const GameRun run = Game({}, 240, {"--play", "Modsong", "--difficulty", "easy"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::size_t column = text.find("\"bpm\":0") + 7;
    EXPECT_TRUE(run.Has("The song \"Modsong\" cannot start: bad chart: " + chart.string() +
                        ":1:" + std::to_string(column)))
        << run.log;
    EXPECT_FALSE(run.Has("assets/songs/")) << run.log;
}

} // namespace
