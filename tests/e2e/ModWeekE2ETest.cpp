// A mod's week in story mode end to end: the real game, headless, a hand-made mod of two
// songs with their dialogue; the week listed after the built-in ones, played by the bot
// song after song with each song's dialogue, its score and progress stored under its id.
#include "common/GameProcess.h"
#include "common/ModFixture.h"
#include "common/ScreenshotColour.h"

#include "VideoEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string &text, const std::string &part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

struct GameRun {
    int exitCode = -1;
    std::string log;
    std::string judgements;
    bool Has(const std::string &text) const { return log.find(text) != std::string::npos; }
};

class ModWeekE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-modweek" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "data");
        assets = fs::path(MB_BINARY_DIR) / "assets";
        mods = root / "mods";
        mod = MbTest::ShowcaseMod::Write(mods, assets / "songs" / "Tutorame" / "Inst.ogg");
        // A second song, and a week of both; each song opens with a dialogue of its own.
        const fs::path second = mod / "Songs" / "Encore";
        for (const char *file : {"easy.json", "normal.json", "hard.json"}) {
            MbTest::WriteFile(second / file, MbTest::Chart("Encore", "Moddy", 6, 2));
        }
        fs::copy_file(mod / "Songs" / "Modsong" / "Inst.ogg", second / "Inst.ogg");
        MbTest::WriteFile(mod / "Songs" / "Modsong" / "dialogue.json",
                          R"({"dialogues":[{"character":"bf","isRight":true,"altAnim":false,)"
                          R"("sentece":"Ready for the garden?"},{"character":"bf","isRight":)"
                          R"(false,"altAnim":false,"sentece":"Always."}]})");
        MbTest::WriteFile(second / "dialogue.json",
                          R"({"dialogues":[{"character":"bf","isRight":false,"altAnim":false,)"
                          R"("sentece":"One more!"}]})");
        MbTest::WriteWeek(mod, "week1", "Moddy's Week\nModsong\nEncore\n");
    }

    GameRun Game(const std::vector<std::string> &extra, int frames,
                 const std::string &script = "") {
        std::ofstream(root / "input.script") << script;
        std::vector<std::string> args = {MB_GAME_EXE,       "--headless",
                                         "--frames",        std::to_string(frames),
                                         "--data-dir",      (root / "data").string(),
                                         "--assets",        assets.string(),
                                         "--mods-dir",      mods.string(),
                                         "--script",        (root / "input.script").string(),
                                         "--judgement-log", (root / "judgements.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        GameRun run;
        run.exitCode = MbTest::RunGameProcess(args, (root / "game.log").string());
        run.log = ReadText(root / "game.log");
        run.judgements = ReadText(root / "judgements.txt");
        return run;
    }

    // Runs the options until scene 0 (the menu) is back, answering each results screen
    // with Return half a second after it shows: every run is the same up to the new
    // screen, so each run learns the time of one more answer.
    GameRun PlayThrough(std::vector<std::string> options, int songs) {
        options.insert(options.end(), {"--until-scene", "0"});
        std::string script;
        GameRun run;
        for (int answered = 0; answered <= songs; ++answered) {
            run = Game(options, 60 * 100 * songs, script);
            if (run.exitCode == 0) {
                break;
            }
            std::size_t at = 0;
            for (int i = 0; i <= answered; ++i) {
                at = run.log.find("results song=", at == 0 ? 0 : at + 1);
            }
            const std::size_t clock = at == std::string::npos ? at : run.log.find(" clock=", at);
            if (clock == std::string::npos) {
                break;
            }
            const int ms = std::atoi(run.log.c_str() + clock + 7) + 500;
            script += std::to_string(ms) + " key down Return\n" + std::to_string(ms + 50) +
                      " key up Return\n";
            fs::remove_all(root / "data");
            fs::create_directories(root / "data");
        }
        return run;
    }

    fs::path root;
    fs::path assets;
    fs::path mods;
    fs::path mod;
};

TEST_F(ModWeekE2ETest, TheBotPlaysAModWeekSongAfterSongWithEachSongsDialogue) {
    const GameRun run =
        PlayThrough({"--story", "showcase/week1", "--bot", "--difficulty", "easy"}, 2);
    ASSERT_EQ(run.exitCode, 0) << run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
    EXPECT_TRUE(run.Has("mod week showcase/week1: song 1 of 2, mod song Modsong")) << run.log;
    EXPECT_TRUE(run.Has("mod week showcase/week1: song 2 of 2, mod song Encore")) << run.log;
    EXPECT_TRUE(run.Has("mod stage Garden built from ")) << run.log;
    // Both dialogues, in order, each before its song's count-in.
    const std::size_t first = run.judgements.find("dialogue open lines=2");
    const std::size_t second = run.judgements.find("dialogue open lines=1");
    ASSERT_NE(first, std::string::npos) << run.judgements;
    ASSERT_NE(second, std::string::npos) << run.judgements;
    EXPECT_LT(first, run.judgements.find("countin"));
    EXPECT_LT(first, second);
    EXPECT_EQ(Count(run.judgements, "\nend"), 2u) << run.judgements;
    // Both songs' statistics, the week's score under its id, and the week's progress back
    // at its first song.
    EXPECT_TRUE(fs::exists(root / "data" / "songdata" / "Modsong" / "stats.dat"));
    EXPECT_TRUE(fs::exists(root / "data" / "songdata" / "Encore" / "stats.dat"));
    const std::string settings = ReadText(root / "data" / "settings.txt");
    const int notes = MbTest::ShowcaseMod::PlayerNotes(0) + MbTest::ChartPlayerNotes(6, 2);
    EXPECT_NE(settings.find("int\tslectedWeek:showcase/week1\t" + std::to_string(notes * 10)),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("int\tliveMod:showcase/week1\t0"), std::string::npos) << settings;
    // No built-in week's score was touched.
    EXPECT_EQ(settings.find("slectedWeek10"), std::string::npos) << settings;
}

} // namespace

namespace {

// Title -> main menu -> story mode; Down eleven times passes the built-in weeks, so the
// first mod week is lit by 10 s.
std::string ToTheFirstModWeek() {
    std::string script = MbTest::KeyTap(500, "Return") + MbTest::KeyTap(3500, "Return");
    for (int i = 0; i < 11; ++i) {
        script += MbTest::KeyTap(6500 + i * 300, "DownArrow");
    }
    return script;
}

TEST_F(ModWeekE2ETest, StoryModeListsTheModWeekAfterTheBuiltInOnesAndStartsIt) {
    const std::string script = ToTheFirstModWeek() + MbTest::KeyTap(11000, "Return");
    const std::string shot = (root / "story.png").string();
    const GameRun run = Game({"--screenshot-at", "10.5:" + shot}, 60 * 13, script);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("story mode: 1 mod weeks after the built-in ones")) << run.log;
    EXPECT_TRUE(run.Has("story mode: week 11 \"Moddy's Week\" on Normal, first song Modsong"))
        << run.log;
    EXPECT_TRUE(run.Has("mod week showcase/week1: song 1 of 2")) << run.log;
    // The week's banner in the highlight frame, the mod's icon at its left end.
    ASSERT_TRUE(fs::exists(shot)) << run.log;
    EXPECT_GT(MbTest::ShareOf(shot, 420, 440, 300, 60, {60, 140, 220, 255}), 0.9);
    EXPECT_GT(MbTest::ShareOf(shot, 325, 455, 30, 30, {230, 30, 200, 255}), 0.9);
}

} // namespace

namespace {

TEST_F(ModWeekE2ETest, TheStoryMenuRefusesAModWeekWhoseSongIsMissing) {
    // The week names a song the mod does not have: Return on it starts nothing.
    MbTest::WriteWeek(mod, "week1", "Moddy's Week\nModsong\nNowhere\n");
    const std::string script = ToTheFirstModWeek() + MbTest::KeyTap(10500, "Return");
    const GameRun run = Game({}, 60 * 13, script);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.Has("story mode: the week \"Moddy's Week\" cannot be played: ")) << run.log;
    EXPECT_TRUE(run.Has("names the song \"Nowhere\"")) << run.log;
    EXPECT_FALSE(run.Has("Loading scene 1 ")) << run.log;
}

TEST_F(ModWeekE2ETest, StoryRefusesAWeekThatIsNotThereOrCannotBePlayed) {
    // A second week that names a song the mod does not have.
    MbTest::WriteWeek(mod, "week2", "Lost Week\nModsong\nNowhere\n");
    struct Case {
        const char *week;
        const char *says;
    };
    const Case cases[] = {
        {"showcase/week9", "no week \"showcase/week9\"; the mod weeks are: 11 showcase/week1, "
                           "12 showcase/week2"},
        {"13", "no week \"13\""},
        {"week1", "--story needs a week number"},
        {"showcase/week2", "line 3 names the song \"Nowhere\", which is not a folder of this "
                           "mod's Songs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.week);
        const GameRun run = Game({"--story", c.week}, 10);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.Has(c.says)) << run.log;
    }
    // 11 is the first mod week.
    const GameRun first = Game({"--story", "11"}, 240);
    EXPECT_TRUE(first.Has("mod week showcase/week1: song 1 of 2")) << first.log;
}

} // namespace

namespace {

TEST_F(ModWeekE2ETest, AStageNamingACutscenePlaysItBeforeEachStorySongThenTheDialogue) {
    // Two seconds of pictures, named by the stage the week's songs are played on.
    const fs::path garden = mod / "Stages" / "Garden";
    {
        Marrowbeat::Content::VideoEncoder video(garden / "intro.mp4", 320, 180, 25, 48000);
        std::vector<std::uint8_t> rgba(320 * 180 * 4, 200);
        for (int i = 0; i < 50; ++i) {
            video.AddPicture(rgba.data(), 320 * 4, false);
        }
        video.SetSound(std::vector<float>(48000 * 2 * 2, 0.0f));
        video.Finish();
    }
    std::string stage = ReadText(garden / "stage.json");
    stage.insert(1, R"("cutscene":"intro.mp4",)");
    MbTest::WriteFile(garden / "stage.json", stage);
    const GameRun run = Game({"--story", "showcase/week1", "--bot"}, 60 * 12);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const std::size_t play = run.judgements.find("cutscene play");
    ASSERT_NE(play, std::string::npos) << run.judgements << run.log;
    EXPECT_NE(run.judgements.find("intro.mp4", play), std::string::npos) << run.judgements;
    const std::size_t end = run.judgements.find("cutscene end");
    const std::size_t dialogue = run.judgements.find("dialogue open lines=2");
    EXPECT_LT(play, end);
    EXPECT_LT(end, dialogue) << run.judgements;
    // Freeplay plays the song without it.
    const GameRun freeplay = Game({"--play", "Modsong", "--bot"}, 60 * 6);
    EXPECT_EQ(freeplay.judgements.find("cutscene"), std::string::npos) << freeplay.judgements;
}

TEST_F(ModWeekE2ETest, ACutsceneNameLeadingOutOfTheStageSkipsTheMod) {
    const fs::path garden = mod / "Stages" / "Garden";
    std::string stage = ReadText(garden / "stage.json");
    stage.insert(1, R"("cutscene":"../../../../elsewhere.mp4",)");
    MbTest::WriteFile(garden / "stage.json", stage);
    const GameRun run = Game({}, 30);
    EXPECT_TRUE(run.Has("Mod \"showcase\" skipped: ")) << run.log;
    EXPECT_TRUE(run.Has("cutscene in ")) << run.log;
}

} // namespace
