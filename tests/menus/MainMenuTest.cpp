// Checks the main-menu list and the first start's statistics file.
#include "menus/MainMenu.h"
#include "common/MenuEngine.h"
#include "engine/core/Files.h"
#include "engine/scene/GameObject.h"
#include "engine/store/SettingsStore.h"
#include "formats/PlayerStat.h"

#include <filesystem>
#include <fstream>

namespace Marrowbeat {
namespace {

class MainMenuTest : public MenuEngine {
protected:
    MainMenu &Build() {
        auto &menu = Engine::CreateObject("MainMenu").AddComponent<MainMenu>();
        Frames(1);
        return menu;
    }
    std::filesystem::path StatsFile() const {
        return dataDir / "songdata" / "Tutorame" / "stats.dat";
    }
};

TEST_F(MainMenuTest, TheFirstStartWritesTheTutorialStatisticsOnce) {
    MainMenu &menu = Build();
    ASSERT_TRUE(std::filesystem::exists(StatsFile()));
    EXPECT_EQ(Engine::SettingsStore::GetInt("FirstPlay"), 1);
    auto bytes = Engine::ReadFileBytes(StatsFile().string());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(PlayerStat::FromNrbf(*bytes), menu.playerOneStats);

    // A later start finds "FirstPlay" and leaves the file (now the last play) alone.
    std::filesystem::remove(StatsFile());
    Build();
    EXPECT_FALSE(std::filesystem::exists(StatsFile()));
}

TEST_F(MainMenuTest, AFailedWriteLeavesFirstPlayUnsetForTheNextStart) {
    // A file where the statistics folder should be makes the write fail.
    std::ofstream(dataDir / "songdata") << "in the way";
    Build();
    EXPECT_FALSE(Engine::SettingsStore::HasKey("FirstPlay"));
    std::filesystem::remove(dataDir / "songdata");
    Build();
    EXPECT_TRUE(Engine::SettingsStore::HasKey("FirstPlay"));
    EXPECT_TRUE(std::filesystem::exists(StatsFile()));
}

TEST_F(MainMenuTest, ALostFirstPlayNeverOverwritesStoredStatistics) {
    // "FirstPlay" is gone (say the settings file was damaged) but the tutorial was played.
    PlayerStat played;
    played.currentScore = 99999;
    played.hitNotes = 12;
    std::vector<uint8_t> stored = played.ToNrbf();
    std::filesystem::create_directories(StatsFile().parent_path());
    ASSERT_TRUE(Engine::WriteFileAtomic(
        StatsFile().string(),
        std::string_view(reinterpret_cast<const char *>(stored.data()), stored.size())));
    Build();
    EXPECT_EQ(Engine::ReadFileBytes(StatsFile().string()).value_or(std::vector<uint8_t>{}), stored);
    EXPECT_EQ(Engine::SettingsStore::GetInt("FirstPlay"), 1);
}

struct MoveCase {
    int start;
    int up;
    int down;
    int expected;
};

TEST_F(MainMenuTest, TheSelectionWrapsOnTheNextFrame) {
    MainMenu &menu = Build();
    // Five entries: story mode, freeplay, options, the mods list and exit.
    const MoveCase cases[] = {{0, 1, 0, 4}, {4, 0, 1, 0}, {1, 0, 1, 2},
                              {0, 2, 0, 4}, {2, 0, 1, 3}, {3, 0, 1, 4}};
    for (const auto &c : cases) {
        menu.selectedMenu = c.start;
        for (int i = 0; i < c.up; ++i)
            menu.clickUp();
        for (int i = 0; i < c.down; ++i)
            menu.clickDown();
        Frames(1);
        EXPECT_EQ(menu.selectedMenu, c.expected) << "from " << c.start;
    }
}

} // namespace
} // namespace Marrowbeat
