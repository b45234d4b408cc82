/*
 * Drives the game's global state through a story week and through its file readers. The fixture
 * puts a two-song week into static fields and makes the gameplay scene active; a test then calls
 * LoadNextStoryModeSong, steps the engine so the scene change can happen, and looks at the fields,
 * the settings store and the active scene. The reader tests write files under the persistent data
 * folder and tell the outcomes apart by result, exception and captured log. As the fields are
 * static and shared by all tests, they are set again before each one.
 */
#include "core/GlobalDataRudiv.h"
#include "common/EngineFixture.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/PlayerStat.h"
#include "formats/TextureAtlasXml.h"

#include <filesystem>
#include <fstream>

using namespace Marrowbeat;
using Engine::SettingsStore;

namespace {

class GlobalDataRudivTest : public MbTest::EngineFixture {
protected:
    // The base SetUp comes first because the scenes are registered with its engine. Scene 1 is
    // made active so that a later index of 0 can only come from a move to the menu. weekScore and
    // weekDead are not set here, so a test that depends on them sets them itself.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().RegisterScene(0, "menuScene", [](Engine::Scene &) {});
        engine().RegisterScene(1, "gameplayScene", [](Engine::Scene &) {});
        Engine::SceneManager::LoadScene(1);
        Step(2);
        GlobalDataRudiv::isStoryMode = true;
        // Two songs cover both paths: index 0 has a song after it, index 1 is the last.
        GlobalDataRudiv::weekSongs = std::vector<std::string>{"Alpha", "Beta"};
        GlobalDataRudiv::currentWeekSong = 0;
        GlobalDataRudiv::selectedWeek = 3;
        GlobalDataRudiv::selectedStage = 3;
        GlobalDataRudiv::songNameToLoad = "Alpha";
    }
    // Static fields outlive the fixture, so the song list and name are put back before the engine
    // is torn down.
    void TearDown() override {
        GlobalDataRudiv::weekSongs.reset();
        GlobalDataRudiv::songNameToLoad = "DefaultSusName";
        EngineFixture::TearDown();
    }
    int ActiveIndex() { return Engine::SceneManager::GetActiveScene().buildIndex; }
};

TEST_F(GlobalDataRudivTest, StartsWithItsInitialValues) {
    EXPECT_EQ(GlobalDataRudiv::stages[0], "weekTutorial");
    EXPECT_EQ(GlobalDataRudiv::stages[10], "week10tavin");
    EXPECT_EQ(GlobalDataRudiv::selectedDifficulty, Diffuculty::Easy);
    // "/data/Songs/" is 12 characters long. Just the ending is compared, since what comes before
    // it depends on the machine.
    EXPECT_EQ(GlobalDataRudiv::songPath.substr(GlobalDataRudiv::songPath.size() - 12),
              "/data/Songs/");
    EXPECT_EQ(DiffucultyName(Diffuculty::Hard), "Hard");
}

// Moving on within a week saves progress under keys that end in the week number. The next song's
// index goes to liveMod3, and the score is moved to slectedWeek3 and then cleared, so it is not
// added again after the next song.
TEST_F(GlobalDataRudivTest, ASongThatIsNotTheLastReloadsTheGameplayScene) {
    GlobalDataRudiv::weekScore = 1200;
    GlobalDataRudiv::weekDead = 1;
    Engine::Log::Capture capture;
    GlobalDataRudiv::LoadNextStoryModeSong();
    Step(2);
    EXPECT_EQ(GlobalDataRudiv::songNameToLoad, "Beta");
    EXPECT_EQ(GlobalDataRudiv::currentWeekSong, 1);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(SettingsStore::GetInt("liveMod3", -1), 1);
    EXPECT_EQ(SettingsStore::GetInt("slectedWeek3", -1), 1200);
    EXPECT_EQ(GlobalDataRudiv::weekScore, 0);
    // weekDead goes in as 1 and comes out as 4, so it is neither cleared like weekScore nor left
    // alone.
    EXPECT_EQ(GlobalDataRudiv::weekDead, 4);
    EXPECT_EQ(GlobalDataRudiv::selectedWeek, 3);
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_TRUE(capture.Contains("this currentWeekSong 1"));
}

// The score is added to the stored one: 500 + 700 = 1200. Both keys still end in 3 although
// selectedWeek becomes 4, so saving has to use the week's number from before it is raised.
TEST_F(GlobalDataRudivTest, TheLastSongEndsTheWeekAndScoresAccumulate) {
    SettingsStore::SetInt("slectedWeek3", 500);
    GlobalDataRudiv::currentWeekSong = 1;
    GlobalDataRudiv::weekScore = 700;
    Engine::Log::Capture capture;
    GlobalDataRudiv::LoadNextStoryModeSong();
    Step(2);
    EXPECT_EQ(SettingsStore::GetInt("liveMod3", -1), 0);
    EXPECT_EQ(SettingsStore::GetInt("slectedWeek3", -1), 1200);
    EXPECT_EQ(GlobalDataRudiv::selectedWeek, 4);
    EXPECT_EQ(ActiveIndex(), 0);
    // The log shows both values of the index: 2, one past the last song, and the 0 that is also
    // saved as liveMod3. The order of the two lines is not checked.
    EXPECT_TRUE(capture.Contains("this currentWeekSong 0"));
    EXPECT_TRUE(capture.Contains("this currentWeekSong 2"));
}

// weekSongs is optional and may hold nothing. The call then logs an error and goes to the menu
// scene.
TEST_F(GlobalDataRudivTest, WithoutAWeekListTheWeekEndsInsteadOfCrashing) {
    GlobalDataRudiv::weekSongs.reset();
    Engine::Log::Capture capture;
    GlobalDataRudiv::LoadNextStoryModeSong();
    Step(2);
    EXPECT_EQ(ActiveIndex(), 0);
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "without the week's song list"));
}

TEST_F(GlobalDataRudivTest, LegacySongPathAndReader) {
    const std::string data = Engine::Paths::PersistentDataPath();
    // With no song name set, the argument plus ".json" gives the file. Once a name is set it is
    // used as it stands, extension included, and the argument is ignored.
    GlobalDataRudiv::songNameToLoad = "";
    EXPECT_EQ(GlobalDataRudiv::GetFilePath("song"), data + "/song.json");
    GlobalDataRudiv::songNameToLoad = "charts/x.json";
    EXPECT_EQ(GlobalDataRudiv::GetFilePath("ignored"), data + "/charts/x.json");

    // An output stream does not create folders, so this has to come first. The temporary stream on
    // the next line closes at the end of its statement, so the text is on disk before it is read.
    std::filesystem::create_directories(data + "/charts");
    std::ofstream(data + "/charts/x.json") << "{\"a\":1}";
    {
        Engine::Log::Capture capture;
        EXPECT_EQ(GlobalDataRudiv::ReadShit("ignored"), "{\"a\":1}");
        EXPECT_TRUE(capture.Contains("trying to find shit at " + data + "/charts/x.json"));
        EXPECT_TRUE(capture.Contains("Loaded shit succesfully, the extracted json is {\"a\":1}"));
    }
    {
        // A failed read returns an empty string, as reading an empty file might, so the error line
        // is what marks the failure.
        GlobalDataRudiv::songNameToLoad = "missing.json";
        Engine::Log::Capture capture;
        EXPECT_EQ(GlobalDataRudiv::ReadShit("x"), "");
        EXPECT_TRUE(
            capture.Contains(Engine::LogLevel::Error, "Shit not found, u sure it even exists?"));
    }
    {
        // A name that climbs out of the data folder is refused with a message of its own,
        // different from the one for a missing file.
        GlobalDataRudiv::songNameToLoad = "../../etc/passwd";
        Engine::Log::Capture capture;
        EXPECT_EQ(GlobalDataRudiv::ReadShit("x"), "");
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "outside the data folder"));
    }
}

// Three kinds of outcome: a blank path gives nothing and logs nothing, a missing file gives
// nothing and logs an error, and a file that exists but cannot be read as the wanted type throws
// FormatError.
TEST_F(GlobalDataRudivTest, LoadFileReadsRecordsAndReportsMissingFiles) {
    const std::string data = Engine::Paths::PersistentDataPath();
    {
        Engine::Log::Capture capture;
        EXPECT_FALSE(GlobalDataRudiv::LoadFile<PlayerStat>("   ").has_value());
        EXPECT_TRUE(capture.lines().empty());
    }
    {
        Engine::Log::Capture capture;
        EXPECT_FALSE(GlobalDataRudiv::LoadFile<PlayerStat>(data + "/none.dat").has_value());
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "File not found"));
    }
    // Seven different values, so two fields swapped while writing or reading would show in the
    // comparison.
    PlayerStat stat{1, 2, 3, 4, 5, 6, 7};
    std::vector<uint8_t> bytes = stat.ToNrbf();
    ASSERT_TRUE(
        Engine::WriteFileAtomic(data + "/s/stats.dat", std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(GlobalDataRudiv::LoadFile<PlayerStat>(data + "/s/stats.dat"), stat);
    // A stream of another type is an error for the caller.
    EXPECT_THROW(GlobalDataRudiv::LoadFile<ExportableZibCharacter>(data + "/s/stats.dat"),
                 FormatError);
    ASSERT_TRUE(Engine::WriteFileAtomic(data + "/bad.dat", "not a stream"));
    EXPECT_THROW(GlobalDataRudiv::LoadFile<PlayerStat>(data + "/bad.dat"), FormatError);
}

// Unlike LoadFile, ImportXml does not let a format error reach the caller: a missing file and
// broken XML both end as an empty result and a log line.
TEST_F(GlobalDataRudivTest, ImportXmlLogsOneLineForAnyFailure) {
    const std::string data = Engine::Paths::PersistentDataPath();
    {
        Engine::Log::Capture capture;
        EXPECT_FALSE(GlobalDataRudiv::ImportXml<TextureAtlasXml>(data + "/none.xml").has_value());
        EXPECT_EQ(capture.Count(Engine::LogLevel::Error), 1u);
        EXPECT_TRUE(capture.Contains("Exception importing xml file: "));
    }
    ASSERT_TRUE(Engine::WriteFileAtomic(
        data + "/a.xml",
        "<TextureAtlas imagePath=\"s.png\"><SubTexture name=\"f\"/></TextureAtlas>"));
    auto atlas = GlobalDataRudiv::ImportXml<TextureAtlasXml>(data + "/a.xml");
    ASSERT_TRUE(atlas.has_value());
    EXPECT_EQ(atlas->imagePath, "s.png");
    // The element is never closed. The logged line carries the exception's type name before its
    // message.
    ASSERT_TRUE(Engine::WriteFileAtomic(data + "/b.xml", "<TextureAtlas>"));
    Engine::Log::Capture capture;
    EXPECT_FALSE(GlobalDataRudiv::ImportXml<TextureAtlasXml>(data + "/b.xml").has_value());
    EXPECT_TRUE(capture.Contains("Exception importing xml file: Marrowbeat::FormatError: "));
}

} // namespace
