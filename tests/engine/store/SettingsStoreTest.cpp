/*
 * Checks that settings come back exactly after a restart, that damaged files are reported and kept
 * aside, and that unsaved changes reach the disk only in defined cases. The store is reached
 * through static functions and shared by the whole process, so each test first creates a temporary
 * data folder, which the store then uses until the folder object goes out of scope. Values are set
 * in memory, written by Save or Flush, and read again after Restart drops the memory. The file is
 * read on the first access after that, so tests that plant a file or capture the log do so
 * beforehand.
 */
#include "engine/store/SettingsStore.h"
#include "engine/core/Files.h"
#include "engine/log/Log.h"

#include "common/ServicesChildProcess.h"
#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

using Engine::Log;
using Engine::LogLevel;
using Engine::SettingsStore;

namespace {

// Exposes the exact bit pattern, since == treats 0.0f and -0.0f as equal and would miss a lost
// sign. Copying with memcpy avoids the undefined behaviour of reading a float through an integer
// pointer.
std::uint32_t Bits(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Simulates quitting and starting again: what is in memory is gone, the file is read anew.
void Restart() {
    SettingsStore::Unload();
}

} // namespace

TEST(SettingsStoreTest, ValuesSurviveARestartExactly) {
    MbTest::ServicesTempFolder data;
    const int ints[] = {0, 1, -1, 273, INT_MAX, INT_MIN};
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            1.0f / 3.0f,
                            -123.456f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // These texts include characters the line-based, tab-separated file uses itself, so they
    // survive only if they are escaped. The entry with the embedded NUL is built with an explicit
    // length of 10, because a plain literal would end at the NUL.
    const std::string texts[] = {"",
                                 "plain",
                                 "two\nlines",
                                 "tab\there",
                                 "quotes \" and ' and \\ backslash \\n not a newline",
                                 "crlf\r\n",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f\x7f control",
                                 "ünïcødé ♪ 音楽",
                                 "trailing space "};
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        SettingsStore::SetInt("int" + std::to_string(i), ints[i]);
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SettingsStore::SetFloat("float" + std::to_string(i), floats[i]);
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SettingsStore::SetString("text" + std::to_string(i), texts[i]);
    }
    // Keys are any text too.
    SettingsStore::SetInt("key with\ttab\nand newline", 7);
    EXPECT_TRUE(SettingsStore::HasUnsavedChanges());
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_FALSE(SettingsStore::HasUnsavedChanges());

    Restart();
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        // The default of 42 is not among the stored numbers, so a lost key cannot pass as a
        // correct value.
        EXPECT_EQ(SettingsStore::GetInt("int" + std::to_string(i), 42), ints[i]) << i;
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        // Compared as bits so that -0.0f and the smallest denormal have to come back unchanged.
        EXPECT_EQ(Bits(SettingsStore::GetFloat("float" + std::to_string(i), 42.0f)),
                  Bits(floats[i]))
            << i;
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(SettingsStore::GetString("text" + std::to_string(i), "default"), texts[i]) << i;
    }
    EXPECT_EQ(SettingsStore::GetInt("key with\ttab\nand newline"), 7);
}

TEST(SettingsStoreTest, NanSurvivesARestart) {
    MbTest::ServicesTempFolder data;
    // Kept apart from the other floats because NaN never equals itself. Only being NaN is checked,
    // not which bit pattern it has.
    SettingsStore::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(SettingsStore::Save());
    Restart();
    // The default is an ordinary number, so a missing key would fail the check.
    EXPECT_TRUE(std::isnan(SettingsStore::GetFloat("nan", 1.0f)));
}

TEST(SettingsStoreTest, MissingKeysAndOtherTypesGiveTheDefault) {
    MbTest::ServicesTempFolder data;
    SettingsStore::SetString("name", "12");
    SettingsStore::SetInt("count", 3);
    SettingsStore::SetFloat("volume", 0.5f);
    // No conversion between types: the text "12" is not parsed as a number, and below the integer
    // 3 is not widened to a float. A key of another type acts as if it were absent.
    EXPECT_EQ(SettingsStore::GetInt("name", -1), -1);
    EXPECT_EQ(SettingsStore::GetFloat("count", -1.0f), -1.0f);
    EXPECT_EQ(SettingsStore::GetString("volume", "none"), "none");
    EXPECT_EQ(SettingsStore::GetInt("absent"), 0);
    EXPECT_EQ(SettingsStore::GetFloat("absent"), 0.0f);
    EXPECT_EQ(SettingsStore::GetString("absent"), "");
    // HasKey ignores the type, whereas HasInt and HasFloat are true only for a value stored as
    // that type.
    EXPECT_TRUE(SettingsStore::HasKey("name"));
    EXPECT_FALSE(SettingsStore::HasKey("absent"));
    EXPECT_TRUE(SettingsStore::HasInt("count"));
    EXPECT_FALSE(SettingsStore::HasInt("name"));
    EXPECT_FALSE(SettingsStore::HasInt("volume"));
    EXPECT_TRUE(SettingsStore::HasFloat("volume"));
    EXPECT_FALSE(SettingsStore::HasFloat("count"));
    EXPECT_FALSE(SettingsStore::HasFloat("absent"));
    // Setting another type replaces the value.
    SettingsStore::SetInt("name", 5);
    EXPECT_EQ(SettingsStore::GetInt("name"), 5);
    // A key holds one value of one type, so the earlier text is gone and not hidden behind the
    // integer.
    EXPECT_EQ(SettingsStore::GetString("name", "gone"), "gone");
}

TEST(SettingsStoreTest, DeletesAreSavedAndUnsavedChangesAreNot) {
    MbTest::ServicesTempFolder data;
    SettingsStore::SetInt("keep", 1);
    SettingsStore::SetInt("drop", 2);
    SettingsStore::SetInt("alsoDrop", 3);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::DeleteKey("drop");
    // Deleting a key that does not exist is allowed and must not disturb the save that follows.
    SettingsStore::DeleteKey("neverThere");
    EXPECT_FALSE(SettingsStore::HasKey("drop"));
    ASSERT_TRUE(SettingsStore::Save());
    // This change and the delete below are made after the last save, so the restart has to undo
    // both: the new key vanishes and the deleted one returns.
    SettingsStore::SetInt("unsaved", 9);
    SettingsStore::DeleteKey("alsoDrop");

    Restart();
    EXPECT_TRUE(SettingsStore::HasKey("keep"));
    EXPECT_FALSE(SettingsStore::HasKey("drop"));
    EXPECT_TRUE(SettingsStore::HasKey("alsoDrop"));
    EXPECT_FALSE(SettingsStore::HasKey("unsaved"));

    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("keep"));
    // DeleteAll clears memory only. Without this save the restart would bring the old values back
    // from the file.
    ASSERT_TRUE(SettingsStore::Save());
    Restart();
    EXPECT_FALSE(SettingsStore::HasKey("keep"));
}

TEST(SettingsStoreTest, FlushWritesOnlyChanges) {
    MbTest::ServicesTempFolder data;
    // With nothing changed, Flush reports success without creating a file, which sets it apart
    // from an unconditional save.
    EXPECT_TRUE(SettingsStore::Flush());
    EXPECT_FALSE(Engine::FileExists(data.File("settings.txt")));
    SettingsStore::SetFloat("volume", 0.25f);
    EXPECT_TRUE(SettingsStore::Flush());
    Restart();
    EXPECT_EQ(SettingsStore::GetFloat("volume"), 0.25f);
}

// The child process of UnsavedChangesAreSavedAtNormalExitOnly.
TEST(SettingsStoreExitHelper, DISABLED_SetAndQuit) {
    const char *folder = std::getenv("MB_SETTINGS_HELPER_DIR");
    ASSERT_NE(folder, nullptr);
    // The child shares no memory with the parent, so it is told through the environment which
    // folder to use.
    Engine::Paths::SetPersistentDataPath(folder);
    // Deliberately left unsaved: whether the value 2 reaches the file depends only on how the
    // process ends.
    SettingsStore::SetInt("controlType", 2);
    if (std::getenv("MB_SETTINGS_HELPER_DIE") != nullptr) {
        ::_exit(0); // as if killed: no exit handlers run
    }
    // Returning ends the program normally.
}

// Writes that nobody saved reach the disk when the game quits normally, and not when it dies.
TEST(SettingsStoreTest, UnsavedChangesAreSavedAtNormalExitOnly) {
    MbTest::ServicesTempFolder data;
    struct Case {
        bool dies;
        int expected;
    };
    // The file holds 1 before the child starts. A child that dies leaves that 1 in place, while
    // one that exits normally replaces it with its 2.
    for (Case c : {Case{true, 1}, Case{false, 2}}) {
        SettingsStore::SetInt("controlType", 1);
        ASSERT_TRUE(SettingsStore::Save());
        // The child always receives the folder. The second variable is added just for the dying
        // case, and its presence is what counts, not its value.
        std::vector<std::pair<std::string, std::string>> env = {
            {"MB_SETTINGS_HELPER_DIR", data.path()}};
        if (c.dies) {
            env.emplace_back("MB_SETTINGS_HELPER_DIE", "1");
        }
        int status = MbTest::RunHelperTest("SettingsStoreExitHelper.DISABLED_SetAndQuit", env);
        // Both ways of ending count as a regular exit, since _exit(0) also sets an exit status. A
        // signal or a failed launch stops the test here, before the file is judged.
        ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
        // The parent still holds its own 1 in memory and must drop it to see what the child wrote.
        Restart();
        EXPECT_EQ(SettingsStore::GetInt("controlType"), c.expected) << "dies: " << c.dies;
    }
}

TEST(SettingsStoreTest, LoadDropsMemoryAndReadsTheFile) {
    MbTest::ServicesTempFolder data;
    SettingsStore::SetInt("a", 1);
    ASSERT_TRUE(SettingsStore::Save());
    // Never saved, so Load has to throw this 2 away and return to the 1 in the file.
    SettingsStore::SetInt("a", 2);
    SettingsStore::Load();
    EXPECT_EQ(SettingsStore::GetInt("a"), 1);
}

TEST(SettingsStoreTest, SavesIntoTheDataFolderAtomically) {
    MbTest::ServicesTempFolder data;
    EXPECT_EQ(SettingsStore::FilePath(), data.File("settings.txt"));
    SettingsStore::SetString("text", "x");
    ASSERT_TRUE(SettingsStore::Save());
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(data.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Only the settings (and perhaps the log): no temporary file stays behind.
    for (const std::string &name : names) {
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_TRUE(name == "settings.txt" || name.rfind("marrowbeat", 0) == 0) << name;
    }
    // Pins the file format: a header line with a version number, then one line per value with
    // type, key and text separated by tabs.
    EXPECT_EQ(Engine::ReadFile(data.File("settings.txt")).value_or(""),
              "marrowbeat-settings 1\nstring\ttext\tx\n");
}

TEST(SettingsStoreTest, ChangingTheDataFolderReadsThatFolder) {
    MbTest::ServicesTempFolder first;
    SettingsStore::SetInt("where", 1);
    ASSERT_TRUE(SettingsStore::Save());
    {
        // While this inner folder exists the store works on it. When the scope ends the first
        // folder is in use again, and the store must read its file instead of keeping the value 2
        // in memory.
        MbTest::ServicesTempFolder second;
        EXPECT_FALSE(SettingsStore::HasKey("where"));
        SettingsStore::SetInt("where", 2);
        ASSERT_TRUE(SettingsStore::Save());
    }
    EXPECT_EQ(SettingsStore::GetInt("where"), 1);
}

namespace {

// One damaged input. In kCorrupt the bytes are the whole file, while in kBadLine they are a single
// line that the test puts among good ones.
struct CorruptCase {
    const char *label;
    std::string bytes;
    const char *why; // part of the logged reason
};

// Separate from BadSettingsLineTest so that each suite takes its own list: here the whole file is
// rejected, there just one line.
class CorruptSettingsTest : public ::testing::TestWithParam<CorruptCase> {};

// Files that are not settings files at all: nothing in them can be trusted.
const CorruptCase kCorrupt[] = {
    {"garbage", "\x89PNG\r\n\x1a\n not settings", "header"},
    {"empty", "", "empty"},
};

// One bad line among good ones: the line is left out, everything else is kept.
const CorruptCase kBadLine[] = {
    {"torn last line", "int\tvolu", "ends inside a line"},
    {"bad int", "int\tvolume\tloud\n", "integer"},
    {"int too big", "int\tvolume\t99999999999\n", "integer"},
    {"bad float", "float\tvolume\t0.5x\n", "float"},
    {"unknown type", "bool\tghost\ttrue\n", "unknown type"},
    {"missing value", "int\tvolume\n", "expected"},
    {"bad escape", "string\tname\tab\\q\n", "escape"},
    {"short hex escape", "string\tname\t\\x4\n", "escape"},
};

class BadSettingsLineTest : public ::testing::TestWithParam<CorruptCase> {};

} // namespace

TEST_P(CorruptSettingsTest, IsLoggedKeptAsideAndTheStoreStartsEmpty) {
    const CorruptCase &c = GetParam();
    MbTest::ServicesTempFolder data;
    // Written before the store is touched in this folder, so the first access below meets the
    // damaged file.
    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("settings.txt"), c.bytes).ok());

    // Must be in place before HasKey, because that first access loads the file and logs the error.
    Log::Capture capture;
    EXPECT_FALSE(SettingsStore::HasKey("volume"));
    EXPECT_EQ(SettingsStore::GetInt("volume", 7), 7);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "settings.txt")) << c.label;
    EXPECT_TRUE(capture.Contains(LogLevel::Error, c.why)) << c.label;

    // The user's file is kept byte for byte under another name.
    EXPECT_FALSE(Engine::FileExists(data.File("settings.txt")));
    // The fallback text differs from an empty string, so in the "empty" case a kept copy of zero
    // bytes can be told from no copy at all.
    EXPECT_EQ(Engine::ReadFile(data.File("settings.corrupt-1.txt")).value_or("<missing>"), c.bytes);

    // Saving afterwards starts a good file and leaves the kept copy alone.
    SettingsStore::SetInt("volume", 3);
    ASSERT_TRUE(SettingsStore::Save());
    Restart();
    EXPECT_EQ(SettingsStore::GetInt("volume"), 3);
    // Checked again because a save that reused the name of the kept copy would destroy the user's
    // original data.
    EXPECT_EQ(Engine::ReadFile(data.File("settings.corrupt-1.txt")).value_or("<missing>"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptSettingsTest, ::testing::ValuesIn(kCorrupt),
                         [](const ::testing::TestParamInfo<CorruptCase> &param) {
                             std::string name = param.param.label;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so a label with spaces has to be rewritten before
                             // use.
                             for (char &ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

TEST_P(BadSettingsLineTest, IsLeftOutWhileEveryGoodLineIsKept) {
    const CorruptCase &c = GetParam();
    MbTest::ServicesTempFolder data;
    // The bad line sits between good ones, or is the torn end of the file.
    std::string bytes = std::string("marrowbeat-settings 1\nint\tFirstPlay\t1\n") +
                        (c.bytes.back() == '\n' ? c.bytes + "float\tspeed\t2.5\n"
                                                : "float\tspeed\t2.5\n" + c.bytes);
    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("settings.txt"), bytes).ok());

    Log::Capture capture;
    // This read triggers the load. The good line before the bad one has to be kept, and the next
    // check does the same for speed, which may stand after it.
    EXPECT_EQ(SettingsStore::GetInt("FirstPlay"), 1) << c.label;
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("speed"), 2.5f) << c.label;
    EXPECT_FALSE(SettingsStore::HasKey("volume")) << c.label;
    const char *where = c.bytes.back() == '\n' ? "line 3" : "line 4";
    // A single bad line is a warning, while a file rejected as a whole is logged as an error.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, where)) << c.label;
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.why)) << c.label;
    // The file as it was is kept aside, and the next save keeps the good values only.
    EXPECT_EQ(Engine::ReadFile(data.File("settings.corrupt-1.txt")).value_or("<missing>"), bytes);
    ASSERT_TRUE(SettingsStore::Save());
    Restart();
    // A fresh capture, so the warnings of the first load are not counted. None may appear now,
    // since the save wrote only values that parse.
    Log::Capture after;
    EXPECT_EQ(SettingsStore::GetInt("FirstPlay"), 1);
    EXPECT_FLOAT_EQ(SettingsStore::GetFloat("speed"), 2.5f);
    EXPECT_EQ(after.Count(LogLevel::Warning), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, BadSettingsLineTest, ::testing::ValuesIn(kBadLine),
                         [](const ::testing::TestParamInfo<CorruptCase> &param) {
                             std::string name = param.param.label;
                             for (char &ch : name) {
                                 // Turns "torn last line" into "torn_last_line", for the same
                                 // naming rule as in the suite above.
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

TEST(SettingsStoreTest, CutOffLastLineThatStillReadsWholeIsKept) {
    MbTest::ServicesTempFolder data;
    ASSERT_TRUE(
        Engine::WriteFileAtomic(data.File("settings.txt"), "marrowbeat-settings 1\nint\tvolume\t4")
            .ok());
    // The final newline is missing, yet type, key and value are all present, so the line counts.
    // The torn case above differs in that its value is absent.
    EXPECT_EQ(SettingsStore::GetInt("volume"), 4);
}

TEST(SettingsStoreTest, SecondCorruptFileDoesNotReplaceTheFirstKeptCopy) {
    MbTest::ServicesTempFolder data;
    Log::Capture capture;
    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("settings.txt"), "first bad").ok());
    // Load is called outright because no value is read in this test, and each bad file has to be
    // met before the next one is written.
    SettingsStore::Load();
    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("settings.txt"), "second bad").ok());
    SettingsStore::Load();
    EXPECT_EQ(Engine::ReadFile(data.File("settings.corrupt-1.txt")).value_or(""), "first bad");
    // The second copy takes the next number, so neither damaged file overwrites the other.
    EXPECT_EQ(Engine::ReadFile(data.File("settings.corrupt-2.txt")).value_or(""), "second bad");
    // One error for each bad file. More would mean that a file already moved aside was reported
    // again.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

TEST(SettingsStoreTest, UnusableFileIsNeverSavedOver) {
    MbTest::ServicesTempFolder data;
    // A folder where the file should be can be neither read nor moved aside into a file name.
    std::filesystem::create_directories(data.File("settings.txt/keep-me"));
    Log::Capture capture;
    // Setting a value still works in memory; the refusal comes from Save, which must return false
    // and not replace what it could not read.
    SettingsStore::SetInt("x", 1);
    EXPECT_FALSE(SettingsStore::Save());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "settings.txt"));
    // The inner folder stands for user data and has to be there after the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(data.File("settings.txt/keep-me")));
}
