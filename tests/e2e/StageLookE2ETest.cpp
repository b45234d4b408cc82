// The health bar's player icon follows the look a stage dresses the singer in.
#include "e2e/SongRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each case plays one song headless for 300 frames with the bot and an empty script, then looks in
// the game's log for the character folder the player's icon was taken from.
struct LookCase {
    const char *song;
    const char *look; // the character folder whose icons the health bar shows
};

class StageLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(StageLookTest, ThePlayerIconFollowsTheLook) {
    const LookCase &c = GetParam();
    // One folder per song, emptied first, keeps the cases' data and logs apart.
    const fs::path root = fs::path(MB_BINARY_DIR) / "e2e-looks" / c.song;
    fs::remove_all(root);
    fs::create_directories(root);
    const MbTest::GameRun run =
        MbTest::RunSong(root, fs::path(MB_BINARY_DIR) / "assets", root / "data",
                        {"--play", c.song, "--bot"}, "", 300, "run");
    ASSERT_EQ(run.exitCode, 0) << run.log;
    // The newline ends the match: without it "characters/bf" would also be found in
    // "characters/bf-rulo".
    EXPECT_NE(run.log.find(std::string("player look: ") + c.look + "\n"), std::string::npos)
        << run.log;
}

INSTANTIATE_TEST_SUITE_P(Songs, StageLookTest,
                         ::testing::Values(LookCase{"Ashchoir", "characters/bf"},
                                           LookCase{"Pellor", "characters/bf-rulo"},
                                           LookCase{"Morrow", "characters/bf-crezy"}),
                         [](const auto &param) { return std::string(param.param.song); });

} // namespace
