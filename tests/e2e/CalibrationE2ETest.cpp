// The Calibrate screen end to end: presses 30 ms late on every click propose +30 ms, and
// accepting stores it as the audio offset.
#include "common/GameProcess.h"
#include "gameplay/TimingSettings.h"
#include "menus/Calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Marrowbeat::Calibration;

// Checks audio calibration at two levels: the real game run headless with scripted keys, and the
// arithmetic of Calibration called directly. A game run is driven by a script of timed key events
// and judged afterwards by its log and the settings.txt in its data folder. The late-press test
// needs two runs, since the first one reports when the first click sounds and the second one's
// presses are computed from that. This helper reads those files back and gives an empty string for
// one that can't be opened.
std::string ReadText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds a fresh folder for each test; every Run adds files named after its tag, so two runs in one
// test don't share settings, script or log.
class CalibrationE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(MB_BINARY_DIR) / "e2e-calibration" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // Returns the log and leaves the stored settings in the settings member, which the next call
    // overwrites.
    std::string Run(const std::string &tag, const std::string &script, int frames) {
        const fs::path data = root / (tag + "-data");
        fs::create_directories(data);
        // The temporary stream closes at the end of this statement, so the script is completely on
        // disk before the game starts.
        std::ofstream(root / (tag + ".script")) << script;
        const fs::path log = root / (tag + ".log");
        MbTest::RunGameProcess({MB_GAME_EXE, "--headless", "--frames", std::to_string(frames),
                                "--scene", "Calibration", "--data-dir", data.string(), "--assets",
                                (fs::path(MB_BINARY_DIR) / "assets").string(), "--script",
                                (root / (tag + ".script")).string()},
                               log.string());
        settings = ReadText(data / "settings.txt");
        return ReadText(log);
    }
    fs::path root;
    std::string settings;
};

TEST_F(CalibrationE2ETest, PressesThirtyMillisecondsLateProposeAndStorePlusThirty) {
    // One second with no keys is enough to log the time of the first click. The second run relies
    // on its clicks falling at the same times.
    const std::string probe = Run("probe", "", 60);
    const std::string key = "first click clock=";
    const auto at = probe.find(key);
    // Has to be fatal: without a match the pointer arithmetic below would start from npos.
    ASSERT_NE(at, std::string::npos) << probe;
    const double first = std::atof(probe.c_str() + at + key.size());
    std::ostringstream script;
    // A press on each click to press on, 30 ms after it (to the nearest whole ms), and a
    // stray one between two clicks that must not count.
    long long last = 0;
    for (int k = Calibration::kCountIn; k < Calibration::kCountIn + Calibration::kBeats; ++k) {
        // Computed from the first click each time, so rounding to whole milliseconds doesn't add
        // up from beat to beat.
        last = std::llround(first + Calibration::kBeatMs * k + 30.0);
        script << last << " key down Space\n" << last + 40 << " key up Space\n";
    }
    // 250 x 13 is 3250 ms, six and a half beats of 500 ms, so it falls midway between two clicks.
    // If it counted, the log would not show 16 presses with a spread of 0.
    script << std::llround(first + 250.0 * 13) << " key down a\n";
    // Return accepts the proposal 1.5 s after the last press.
    script << last + 1500 << " key down Return\n" << last + 1520 << " key up Return\n";
    // Converts milliseconds to frames at 60 a second, ending 500 ms after the Return press. With
    // last at 10000 this gives 12000 * 60 / 1000 = 720 frames.
    const std::string log = Run("late", script.str(), static_cast<int>((last + 2000) * 60 / 1000));
    EXPECT_NE(log.find("calibration: proposes audio offset +30 ms spread=0 presses=16"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("calibration: audio offset set to +30 ms"), std::string::npos) << log;
    EXPECT_NE(settings.find(std::string("int\t") + Marrowbeat::TimingSettings::kAudioOffsetKey +
                            "\t30\n"),
              std::string::npos)
        << settings;
}

TEST_F(CalibrationE2ETest, TheTimingRowsStoreBothOffsetsAndOpenTheCalibrateScreen) {
    // From the title to Options, down to the Timing row (the eighth), and into it.
    std::vector<std::pair<int, std::string>> p = {
        {500, "Return"}, {3200, "DownArrow"}, {3400, "DownArrow"}, {3600, "Return"}};
    // Seven steps down from the first row reach the eighth, the last of them at 6900 ms, before
    // the Return at 7100.
    for (int i = 0; i < 7; ++i) {
        p.push_back({6000 + 150 * i, "DownArrow"});
    }
    // Three steps right make the audio offset 3 and two steps left make the visual offset -2, both
    // starting from 0 in a new data folder. The row after them opens the Calibrate screen.
    p.insert(p.end(), {{7100, "Return"},
                       {7500, "RightArrow"},
                       {7700, "RightArrow"},
                       {7900, "RightArrow"},
                       {8100, "DownArrow"},
                       {8300, "LeftArrow"},
                       {8500, "LeftArrow"},
                       {8700, "DownArrow"},
                       {9500, "Return"}});
    std::ostringstream script;
    for (const auto &[ms, key] : p) {
        script << ms << " key down " << key << "\n" << ms + 50 << " key up " << key << "\n";
    }
    const fs::path data = root / "rows-data";
    fs::create_directories(data);
    std::ofstream(root / "rows.script") << script.str();
    // 640 frames are about 10.7 s, leaving over a second after the last Return for the scene to
    // load.
    MbTest::RunGameProcess({MB_GAME_EXE, "--headless", "--frames", "640", "--data-dir",
                            data.string(), "--assets",
                            (fs::path(MB_BINARY_DIR) / "assets").string(), "--script",
                            (root / "rows.script").string()},
                           (root / "rows.log").string());
    const std::string log = ReadText(root / "rows.log");
    const std::string stored = ReadText(data / "settings.txt");
    EXPECT_NE(stored.find("int\taudioOffset\t3\n"), std::string::npos) << stored << log;
    EXPECT_NE(stored.find("int\tvisualOffset\t-2\n"), std::string::npos) << stored;
    EXPECT_NE(log.find("Loading scene 30 \"Calibration\""), std::string::npos) << log;
}

// The beat to see: the click reached and the lamp's brightness at clip times around the
// clicks (the first at 500 ms, one every 500 ms, twenty in all).
TEST(CalibrationTest, TheLampFlashesOnEveryClickAsItIsHeard) {
    struct Case {
        double ms;
        int reached;
        float lamp;
    };
    const Case cases[] = {
        {0.0, -1, 0.0f},     {499.0, -1, 0.0f},   {500.0, 0, 1.0f},    {575.0, 0, 0.5f},
        {650.0, 0, 0.0f},    {999.0, 0, 0.0f},    {1000.0, 1, 1.0f},   {2500.0, 4, 1.0f},
        {10000.0, 19, 1.0f}, {10200.0, 19, 0.0f}, {20000.0, 19, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Calibration::ClickReached(c.ms), c.reached) << c.ms;
        EXPECT_NEAR(Calibration::LampAt(c.ms), c.lamp, 1e-6) << c.ms;
    }
}

TEST(CalibrationTest, ProposalIsTheRoundedMedianWithItsSpread) {
    EXPECT_FALSE(Calibration::Propose({10, 12, 11}).has_value()); // too few presses
    // Sorted, the two middle values are both 30, so the median is 30. The values range from 26 to
    // 35, yet the spread is only 1, so a few outlying presses hardly affect it.
    const auto p = Calibration::Propose({30, 28, 33, 31, 29, 30, 35, 26, 30, 31});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->offsetMs, 30);
    EXPECT_EQ(p->spreadMs, 1);
    EXPECT_EQ(p->presses, 10);
    // Kept within the setting's range.
    EXPECT_EQ(Calibration::Propose(std::vector<float>(9, 400.0f))->offsetMs, 300);
    // A press belongs to the nearest click to press on, within half a beat.
    EXPECT_FALSE(Calibration::ErrorOf(500.0 + 500 * 2).has_value()); // a count-in click
    // The click is at 3000 ms and the press at 3030, so a late press gives a positive error.
    EXPECT_FLOAT_EQ(*Calibration::ErrorOf(500.0 + 500 * 5 + 30), 30.0f);
    // Pressed at 2960 ms, 40 before the same click: early presses are negative.
    EXPECT_FLOAT_EQ(*Calibration::ErrorOf(500.0 + 500 * 5 - 40), -40.0f);
}

} // namespace
