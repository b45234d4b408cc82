// Checks the menu shell's start-up work: stored settings and the mods folder scan.
#include "menus/MenuMenager.h"
#include "common/MenuEngine.h"
#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/Player.h"

#include <filesystem>

namespace Marrowbeat {
namespace {

using Engine::SettingsStore;

// Ties a settings key to the static Player field it is loaded into and to the value that field
// takes when nothing is stored.
struct KeyCase {
    const char *key;
    int *field;
    int fallback;
};

class MenuMenagerTest : public MenuEngine {
protected:
    const KeyCase keys[8] = {
        {"left", &Player::leftArrowKey, 276},      {"down", &Player::downArrowKey, 274},
        {"up", &Player::upArrowKey, 273},          {"right", &Player::rightArrowKey, 275},
        {"secLeft", &Player::secLeftArrowKey, 97}, {"secDown", &Player::secDownArrowKey, 115},
        {"secUp", &Player::secUpArrowKey, 119},    {"secRight", &Player::secRightArrowKey, 100},
    };
};

TEST_F(MenuMenagerTest, WithNothingStoredTheArrowsAndWasdPlayAtFullVolume) {
    // The fields start at values that differ from the expected ones, so the checks pass only if
    // LoadSettings wrote each of them.
    for (const auto &k : keys)
        *k.field = -1;
    GlobalDataRudiv::ghostTapping = true;
    GlobalDataRudiv::overrideStage = true;
    Engine::AudioListener::volume = 0.25f;
    MenuMenager::LoadSettings();
    for (const auto &k : keys)
        EXPECT_EQ(*k.field, k.fallback) << k.key;
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume, 1.0f);
    EXPECT_FALSE(GlobalDataRudiv::ghostTapping);
    EXPECT_FALSE(GlobalDataRudiv::overrideStage);
}

TEST_F(MenuMenagerTest, StoredValuesReachTheBindingsAndTheGlobalState) {
    // The keys get the distinct codes 100 to 107, so two mixed-up bindings would show. The
    // checking loop restarts at 100 and relies on the same table order.
    int code = 100;
    for (const auto &k : keys)
        SettingsStore::SetInt(k.key, code++);
    SettingsStore::SetFloat("volume", 0.5f);
    SettingsStore::SetInt("ghostTapping", 2);
    SettingsStore::SetInt("overrideStage", 1);
    MenuMenager::LoadSettings();
    code = 100;
    for (const auto &k : keys)
        EXPECT_EQ(*k.field, code++) << k.key;
    EXPECT_FLOAT_EQ(Engine::AudioListener::volume, 0.5f);
    EXPECT_TRUE(GlobalDataRudiv::ghostTapping) << "any non-zero value is on";
    EXPECT_TRUE(GlobalDataRudiv::overrideStage);
    // Loading from an emptied store puts the static bindings and flags back to their defaults for
    // later tests.
    SettingsStore::DeleteAll();
    MenuMenager::LoadSettings();
    Engine::AudioListener::volume = 1.0f;
}

// Makes the temporary data folder the working directory, so that the relative mods path leads into
// it and not into the folder the tests were started from.
class ModScanTest : public MenuEngine {
protected:
    void SetUp() override {
        // The base fixture goes first because dataDir comes from it.
        MenuEngine::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dataDir);
        // The flag is static and stays true after a test whose scan found a folder.
        GlobalDataRudiv::hasLoadedMods = false;
    }
    void TearDown() override {
        // Leave the folder before the base teardown: Windows will not delete a directory that is a
        // process's working directory.
        std::filesystem::current_path(previous);
        MenuEngine::TearDown();
    }
    std::filesystem::path previous;
};

TEST_F(ModScanTest, NoModsFolderChangesNothing) {
    Engine::Log::Capture capture;
    MenuMenager::LoadMods();
    // Nothing was scanned, so the next menu start tries again.
    EXPECT_FALSE(GlobalDataRudiv::hasLoadedMods);
    EXPECT_TRUE(GlobalDataRudiv::mods.empty());
    EXPECT_TRUE(capture.Contains("no mods folder at"));
}

TEST_F(ModScanTest, AModFolderIsReportedAndLeftAlone) {
    // The folder is empty, so it is logged by name and the scan counts as done, yet no mod is
    // added.
    std::filesystem::create_directories(dataDir / "data" / "Mods" / "Skeleton Party");
    Engine::Log::Capture capture;
    MenuMenager::LoadMods();
    EXPECT_TRUE(GlobalDataRudiv::hasLoadedMods);
    EXPECT_TRUE(GlobalDataRudiv::mods.empty());
    EXPECT_TRUE(capture.Contains("Skeleton Party"));
    // With no mods in the list there is nothing to gather characters from.
    MenuMenager::GatherModCharacters();
    EXPECT_TRUE(GlobalDataRudiv::customCharacters.empty());
}

} // namespace
} // namespace Marrowbeat
