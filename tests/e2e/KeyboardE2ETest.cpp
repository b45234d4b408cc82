// A keyboard player end to end: out of a song through the pause screen and the game-over
// screen by keys alone, a pause during the count-in, the touch strips kept off the screen
// until a touch, and Escape one step back from every menu.
#include "e2e/SongRun.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace MbTest;

class KeyboardE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(MB_BINARY_DIR) / "e2e-keyboard" / TestFolderName();
        fs::remove_all(root);
        fs::create_directories(root);
        assets = fs::path(MB_BINARY_DIR) / "assets";
    }

    GameRun Play(const std::vector<std::string> &options, const std::string &script, int frames,
                 const std::string &tag) {
        return RunSong(root, assets, root / (tag + "-data"), options, script, frames, tag);
    }

    fs::path root;
    fs::path assets;
};

// Presses of 20 ms, one after another 200 ms apart from `at` on; "pad:South" is a pad button.
std::string Keys(long long at, const std::vector<std::string> &keys) {
    std::ostringstream out;
    for (const std::string &key : keys) {
        const bool pad = key.rfind("pad:", 0) == 0;
        const std::string what = pad ? "pad" : "key";
        const std::string name = pad ? key.substr(4) : key;
        out << at << " " << what << " down " << name << "\n"
            << at + 20 << " " << what << " up " << name << "\n";
        at += 200;
    }
    return out.str();
}

int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

long long CountIn(const GameRun &run, std::size_t nth = 0) {
    const auto lines = run.Lines("countin ");
    return nth < lines.size() ? Number(lines[nth], "clock") : -1;
}

// The pause screen by keys: Up and Down move the highlight, Return picks it, Escape resumes.
struct PauseCase {
    const char *name;
    std::vector<std::string> keys; // after the pause
    bool resumes;
    bool restarts;
    bool quits;
};

class PauseByKeysTest : public KeyboardE2ETest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseByKeysTest, TheHighlightedEntryIsPicked) {
    const PauseCase &c = GetParam();
    const GameRun probe = Play({"--play", "Tutorame", "--bot"}, "", 400, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    const long long pauseAt = zero + 2000;
    const std::string script = Keys(pauseAt, {"Escape"}) + Keys(pauseAt + 500, c.keys);
    const GameRun run = Play({"--play", "Tutorame", "--bot"}, script,
                             static_cast<int>((pauseAt + 4000) * 60 / 1000), "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.Lines("pause ").size(), 1u) << run.judgements;
    EXPECT_EQ(run.Lines("resume ").size(), c.resumes ? 1u : 0u) << run.judgements;
    // A restart loads the song's scene again and counts in again.
    EXPECT_EQ(Count(run.log, "Loading scene 1 \"Gameplay\""), c.restarts ? 2 : 1) << run.log;
    EXPECT_EQ(run.log.find("Loading scene 0 \"Menu\"") != std::string::npos, c.quits) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PauseByKeysTest,
    ::testing::Values(
        PauseCase{"ReturnOnContinue", {"Return"}, true, false, false},
        PauseCase{"Escape", {"Escape"}, true, false, false},
        PauseCase{"EscapeOnQuit", {"DownArrow", "DownArrow", "Escape"}, true, false, false},
        PauseCase{"SpaceOnContinue", {"Space"}, true, false, false},
        PauseCase{"Restart", {"DownArrow", "Return"}, false, true, false},
        PauseCase{"Quit", {"DownArrow", "DownArrow", "Return"}, false, false, true},
        PauseCase{"QuitThroughTheWrap", {"UpArrow", "Return"}, false, false, true},
        // A pad: B backs out of the pause, A picks (the face buttons are lanes only in play).
        PauseCase{"PadB", {"pad:East"}, true, false, false},
        PauseCase{"PadAOnQuit", {"pad:DpadDown", "pad:DpadDown", "pad:South"}, false, false, true}),
    [](const ::testing::TestParamInfo<PauseCase> &p) { return std::string(p.param.name); });

TEST_F(KeyboardE2ETest, EscapeDuringTheCountInHoldsItUntilTheSongGoesOn) {
    const GameRun probe = Play({"--play", "Tutorame", "--bot"}, "", 400, "probe");
    const long long countIn = CountIn(probe);
    const long long zero = Zero(probe);
    ASSERT_GE(countIn, 0) << probe.judgements;
    ASSERT_GT(zero, countIn);
    // Paused on the count-in's second beat for two seconds.
    const long long pauseAt = countIn + 700;
    const std::string script = Keys(pauseAt, {"Escape"}) + Keys(pauseAt + 2000, {"Escape"});
    const GameRun run = Play({"--play", "Tutorame", "--bot"}, script, 500, "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_EQ(run.Lines("pause ").size(), 1u) << run.judgements;
    EXPECT_EQ(Number(run.Lines("pause ")[0], "stopwatch"), 0) << run.judgements;
    ASSERT_EQ(run.Lines("resume ").size(), 1u) << run.judgements;
    // The song starts two seconds later than without the pause (within a frame), and the
    // bot still hits every note on time.
    EXPECT_NEAR(static_cast<double>(Zero(run) - zero), 2000.0, 17.0) << run.judgements;
    EXPECT_FALSE(run.Lines("hit ").empty()) << run.judgements;
    EXPECT_TRUE(run.Lines("miss").empty()) << run.judgements;
}

// The game-over screen by keys: Left and Right move the focus (Retry first), Return picks
// it, Escape goes to the menu. After a retry, Escape pauses as soon as the count-in starts.
struct GameOverCase {
    const char *name;
    std::vector<std::string> keys;
    bool retries;
    bool toMenu;
};

class GameOverByKeysTest : public KeyboardE2ETest,
                           public ::testing::WithParamInterface<GameOverCase> {};

TEST_P(GameOverByKeysTest, TheFocusedButtonIsPicked) {
    const GameOverCase &c = GetParam();
    const GameRun probe = Play({"--play", "Tutorame"}, "", 1200, "probe");
    const std::size_t over = probe.log.find("Loading scene 2 ");
    ASSERT_NE(over, std::string::npos) << probe.log;
    const auto lost = probe.Lines("gameover ");
    ASSERT_EQ(lost.size(), 1u) << probe.judgements;
    // The game-over screen loads within a frame or two of the last miss: keys from 1.5 s on.
    const auto misses = probe.Lines("miss ");
    ASSERT_FALSE(misses.empty());
    const long long lostAt = Zero(probe) + Number(misses.back(), "at");
    std::string script = Keys(lostAt + 1500, c.keys);
    const GameRun run = Play({"--play", "Tutorame"}, script + "", 1500, "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_NE(run.log.find("Loading scene 2 "), std::string::npos) << run.log;
    EXPECT_EQ(Count(run.log, "Loading scene 1 \"Gameplay\""), c.retries ? 2 : 1) << run.log;
    EXPECT_EQ(run.log.find("Loading scene 0 \"Menu\"") != std::string::npos, c.toMenu) << run.log;
    if (!c.retries) {
        return;
    }
    // The retried song pauses on Escape from the first beat of its count-in.
    const long long again = CountIn(run, 1);
    ASSERT_GT(again, 0) << run.judgements;
    const GameRun paused = Play({"--play", "Tutorame"}, script + Keys(again + 100, {"Escape"}),
                                static_cast<int>((again + 1000) * 60 / 1000), "paused");
    ASSERT_EQ(paused.Lines("pause ").size(), 1u) << paused.judgements;
    EXPECT_EQ(Number(paused.Lines("pause ")[0], "stopwatch"), 0) << paused.judgements;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GameOverByKeysTest,
    ::testing::Values(
        GameOverCase{"Return", {"Return"}, true, false},
        GameOverCase{"RightReturn", {"RightArrow", "Return"}, false, true},
        GameOverCase{"LeftLeftReturn", {"LeftArrow", "LeftArrow", "Return"}, false, true},
        GameOverCase{"Escape", {"Escape"}, false, true},
        GameOverCase{"RightLeftReturn", {"RightArrow", "LeftArrow", "Return"}, true, false},
        GameOverCase{"PadA", {"pad:South"}, true, false},
        GameOverCase{"PadB", {"pad:East"}, false, true}),
    [](const ::testing::TestParamInfo<GameOverCase> &p) { return std::string(p.param.name); });

// How many pixels of a column of the screenshot, from y0 to y1, are the cyan of the Down
// lane's strip rim (drawn at x 320 to 327 over the stage).
int CyanPixels(const fs::path &png, int x, int y0, int y1) {
    const std::shared_ptr<Engine::Texture> shot = Engine::Texture::Load(png.string());
    if (!shot) {
        return -1;
    }
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        const Engine::Color c = shot->GetPixel(x, y);
        if (c.g > 0.45f && c.b > 0.45f && c.r < 0.35f) {
            ++n;
        }
    }
    return n;
}

TEST_F(KeyboardE2ETest, TheLaneStripsShowOnlyFromATouchUntilTheNextKey) {
    const GameRun probe = Play({"--play", "Tutorame"}, "", 400, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    // Keys only, then a tap on the Right strip, then a key again.
    std::ostringstream script;
    script << Keys(zero + 500, {"LeftArrow", "DownArrow"});
    script << zero + 2000 << " pointer down 0 1100 650\n"
           << zero + 2050 << " pointer up 0 1100 650\n";
    script << Keys(zero + 3000, {"UpArrow"});
    const auto at = [&](long long ms) { return std::to_string(static_cast<double>(ms) / 1000.0); };
    const fs::path keysShot = root / "keys.png";
    const fs::path touchShot = root / "touch.png";
    const fs::path againShot = root / "again.png";
    const GameRun run =
        Play({"--play", "Tutorame", "--screenshot-at", at(zero + 1500) + ":" + keysShot.string(),
              "--screenshot-at", at(zero + 2500) + ":" + touchShot.string(), "--screenshot-at",
              at(zero + 3500) + ":" + againShot.string()},
             script.str(), static_cast<int>((zero + 4000) * 60 / 1000), "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // Rows between the receptors and the health bar, where the stage shows.
    EXPECT_EQ(CyanPixels(keysShot, 323, 150, 550), 0);
    EXPECT_GT(CyanPixels(touchShot, 323, 150, 550), 300);
    EXPECT_EQ(CyanPixels(againShot, 323, 150, 550), 0);
}

TEST_F(KeyboardE2ETest, ControlsOffKeepsNoLaneButtonsEvenAfterATouch) {
    const fs::path data = root / "run-data";
    fs::create_directories(data);
    std::ofstream(data / "settings.txt") << "marrowbeat-settings 1\nint\tcontrolType\t3\n";
    const GameRun probe = Play({"--play", "Tutorame"}, "", 400, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0) << probe.judgements;
    std::ostringstream script;
    script << zero + 500 << " pointer down 0 1100 650\n";
    const fs::path shot = root / "off.png";
    const GameRun run =
        Play({"--play", "Tutorame", "--screenshot-at",
              std::to_string(static_cast<double>(zero + 1000) / 1000.0) + ":" + shot.string()},
             script.str(), static_cast<int>((zero + 1200) * 60 / 1000), "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(CyanPixels(shot, 323, 150, 550), 0);
}

// The Keys panel rebinds a lane's pad button (a swap), then a key, each apart from the
// other; the next song is played with the pad alone, every lane by its new button.
TEST_F(KeyboardE2ETest, PadButtonsRebindApartFromTheKeysAndPlayTheirLanes) {
    std::ostringstream menuScript;
    // Title, Options, down to Keys (the fourth row), into it.
    menuScript << Keys(500, {"Return"}) << Keys(3200, {"DownArrow", "DownArrow", "Return"})
               << Keys(6000, {"DownArrow", "DownArrow", "DownArrow"})
               << Keys(7100, {"Return"})
               // Left's pad button: two columns right, Return, then the d-pad's Down.
               << Keys(7500, {"RightArrow", "RightArrow", "Return"})
               << "8200 pad down DpadDown\n8250 pad up DpadDown\n"
               // Left's primary key: back to the first column, Return, then J.
               << Keys(8600, {"LeftArrow", "LeftArrow", "Return", "j"});
    const fs::path data = root / "song-data";
    const GameRun menu = RunSong(root, assets, data, {}, menuScript.str(), 660, "menu");
    ASSERT_EQ(menu.exitCode, 0) << menu.log;
    EXPECT_NE(menu.log.find("keys: Left (pad) is now D-pad Down; Down (pad) took D-pad Left"),
              std::string::npos)
        << menu.log;
    EXPECT_NE(menu.log.find("keys: Left (primary) is now J"), std::string::npos) << menu.log;
    const std::string settings = ReadText(data / "settings.txt");
    EXPECT_NE(settings.find("int\tpadLeft\t1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tpadDown\t2\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("int\tleft\t106\n"), std::string::npos) << settings;

    const GameRun probe = Play({"--play", "Tutorame"}, "", 900, "probe");
    const long long zero = Zero(probe);
    ASSERT_GT(zero, 0);
    const auto notes = PlayerNotes((assets / "songs" / "Tutorame" / "normal.json").string());
    const char *const buttons[4] = {"DpadDown", "DpadLeft", "DpadUp", "DpadRight"};
    const HeadNoteTaps taps = TapHeadNotes(notes, zero, "pad", buttons, 20000);
    ASSERT_GT(taps.played[0] * taps.played[1], 0) << "Left or Down is never played";
    const GameRun song = RunSong(root, assets, data, {"--play", "Tutorame"}, taps.script,
                                 static_cast<int>((taps.last + 400) * 60 / 1000), "song");
    ASSERT_EQ(song.exitCode, 0) << song.log;
    const std::array<int, 4> hits = SickHeadHits(song);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(hits[lane], taps.played[lane]) << "lane " << lane << "\n" << song.judgements;
    }
}

// Escape goes one step back, wherever the player is.
struct EscapeCase {
    const char *name;
    std::vector<std::pair<int, std::string>> presses;
    int frames;
    std::vector<std::string> expected; // log lines, in this order
    bool quits;                        // ends the run before its frames
};

// Title to the options list (the move takes 2.2 s, the options open at about 6 s).
std::vector<std::pair<int, std::string>> ToOptions(std::vector<std::pair<int, std::string>> more) {
    std::vector<std::pair<int, std::string>> p = {
        {500, "Return"}, {3200, "DownArrow"}, {3400, "DownArrow"}, {3600, "Return"}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

std::vector<std::pair<int, std::string>> ToTiming(std::vector<std::pair<int, std::string>> more) {
    std::vector<std::pair<int, std::string>> p;
    for (int i = 0; i < 7; ++i) {
        p.push_back({6000 + 150 * i, "DownArrow"});
    }
    p.push_back({7100, "Return"});
    p.insert(p.end(), more.begin(), more.end());
    return ToOptions(p);
}

class EscapeTest : public KeyboardE2ETest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeTest, GoesOneStepBack) {
    const EscapeCase &c = GetParam();
    std::ostringstream script;
    for (const auto &[ms, key] : c.presses) {
        script << ms << " key down " << key << "\n" << ms + 50 << " key up " << key << "\n";
    }
    const GameRun run = Play({}, script.str(), c.frames, "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    std::size_t from = 0;
    for (const std::string &line : c.expected) {
        const std::size_t at = run.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" after " << from << "\n" << run.log;
        from = at + line.size();
    }
    // A run that quits ends at once; the others run all their frames.
    EXPECT_EQ(run.log.find("main menu: quit") != std::string::npos ||
                  run.log.find("main menu: exit") != std::string::npos,
              c.quits)
        << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EscapeTest,
    ::testing::Values(
        // An options page (Controls) back to the options list, then to the main menu.
        EscapeCase{"OptionsPageToOptions",
                   ToOptions({{7100, "Return"}, {7600, "Escape"}, {8200, "Escape"}}),
                   660,
                   {"options page: ControlsPanel", "menu panel: options", "menu panel: main menu"},
                   false},
        // The Calibrate screen back to the Timing page over the options.
        EscapeCase{
            "CalibrateToTiming",
            ToTiming(
                {{7600, "DownArrow"}, {7800, "DownArrow"}, {8300, "Return"}, {9500, "Escape"}}),
            720,
            {"options page: TimingPanel", "Loading scene 30 \"Calibration\"",
             "options page: TimingPanel", "menu opened on the options"},
            false},
        // The tool list back to the main menu.
        EscapeCase{"ToolListToMainMenu",
                   {{500, "Return"}, {3200, "t"}, {4500, "Escape"}},
                   420,
                   {"menu panel: main menu", "Loading scene 20", "menu opened on the main menu"},
                   false},
        // The main menu asks before it quits: Escape stays, Return quits.
        EscapeCase{"MainMenuAsksToQuit",
                   {{500, "Return"},
                    {3200, "Escape"},
                    {3500, "Escape"},
                    {3800, "Escape"},
                    {4100, "Return"}},
                   600,
                   {"main menu: asking to quit", "main menu: staying", "main menu: asking to quit",
                    "main menu: quit"},
                   true},
        // The Exit entry, last in the list, quits.
        EscapeCase{"ExitEntryQuits",
                   {{500, "Return"}, {3200, "UpArrow"}, {3500, "Return"}},
                   600,
                   {"menu panel: main menu", "main menu: exit"},
                   true}),
    [](const ::testing::TestParamInfo<EscapeCase> &p) { return std::string(p.param.name); });

} // namespace
