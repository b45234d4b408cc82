/*
 * Checks that a file is replaced whole or left as it was, and that failed reads explain
 * themselves. The tests that write list their temporary folder afterwards, so a leftover temporary
 * file fails the comparison. The interrupted write runs in a child process, because its file size
 * limit would otherwise bind the whole test run. The parent writes the old content, passes the
 * path in an environment variable, and looks at the file after the child has exited.
 */
#include "engine/core/Files.h"

#include "common/ServicesChildProcess.h"
#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every entry of the folder, so a test can see that no temporary file was left behind.
std::vector<std::string> Entries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to compare reliably.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(FilesTest, WriteThenReadGivesTheSameBytes) {
    MbTest::ServicesTempFolder temp(false);
    // The explicit length keeps the bytes after the embedded NUL, which would otherwise end the
    // string at 6 instead of 14.
    std::string bytes("binary\0data\r\n\xff", 14);
    std::string path = temp.File("stats.dat");
    Engine::FileStatus status = Engine::WriteFileAtomic(path, bytes);
    ASSERT_TRUE(status.ok()) << status.error;
    std::optional<std::string> read = Engine::ReadFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
    std::optional<std::vector<std::uint8_t>> raw = Engine::ReadFileBytes(path);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->size(), bytes.size());
    EXPECT_EQ(raw->back(), 0xff);
    EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{"stats.dat"});
}

TEST(FilesTest, ReplacesAndCreatesParentFolders) {
    MbTest::ServicesTempFolder temp(false);
    std::string path = temp.File("songdata/Bone Dance/stats.dat");
    ASSERT_TRUE(Engine::WriteFileAtomic(path, "old, longer content").ok());
    // The second content is shorter, so any tail of the first left in the file would show.
    ASSERT_TRUE(Engine::WriteFileAtomic(path, "new").ok());
    EXPECT_EQ(Engine::ReadFile(path).value_or(""), "new");
    EXPECT_EQ(Entries(temp.File("songdata/Bone Dance")), std::vector<std::string>{"stats.dat"});
}

TEST(FilesTest, FailedReplaceKeepsOldFileAndLeavesNoTemporary) {
    MbTest::ServicesTempFolder temp(false);
    // A folder in the way of the rename: the write must fail cleanly.
    std::filesystem::create_directories(temp.File("taken/inside"));
    // The target is a folder that is not empty, and a rename cannot put a file in its place.
    Engine::FileStatus status = Engine::WriteFileAtomic(temp.File("taken"), "bytes");
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error.find(temp.File("taken")), std::string::npos) << status.error;
    EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{"taken"});
}

// The child process of WriteCutOffHalfWayLeavesOldFileWhole: writes under a file size limit.
TEST(FilesWriteHelper, DISABLED_WriteUnderSizeLimit) {
    const char *path = std::getenv("MB_FILES_HELPER_PATH");
    ASSERT_NE(path, nullptr);
    // By default this signal kills the process. Ignored, it lets the write itself fail, so the
    // error can be returned and reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit lies above the old file's 1000 bytes and below the 100000 to be written, so the
    // write starts and then breaks off.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Engine::FileStatus status = Engine::WriteFileAtomic(path, std::string(100000, 'n'));
    ::_exit(status.ok() ? 0 : 3);
}

// A write that dies half way (here: the file size limit is hit, as on a full disk) must leave
// the old file whole, never a truncated one.
TEST(FilesTest, WriteCutOffHalfWayLeavesOldFileWhole) {
    MbTest::ServicesTempFolder temp(false);
    std::string path = temp.File("settings.txt");
    std::string old(1000, 'o');
    ASSERT_TRUE(Engine::WriteFileAtomic(path, old).ok());

    int status = MbTest::RunHelperTest("FilesWriteHelper.DISABLED_WriteUnderSizeLimit",
                                       {{"MB_FILES_HELPER_PATH", path}});
    // The exit code means something only after a normal exit. Code 3 also differs from the 1 that
    // a failed assertion in the child would give.
    ASSERT_TRUE(status >= 0 && WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the cut-off write must report failure";
    EXPECT_EQ(Engine::ReadFile(path).value_or(""), old);
    EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{"settings.txt"});
}

TEST(FilesTest, ReadErrorsNameTheFile) {
    MbTest::ServicesTempFolder temp(false);
    std::string error;
    EXPECT_FALSE(Engine::ReadFile(temp.File("missing.json"), &error).has_value());
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    // Cleared so that the first message cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(Engine::ReadFile(temp.path(), &error).has_value());
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_TRUE(Engine::DirectoryExists(temp.path()));
    EXPECT_FALSE(Engine::FileExists(temp.path()));
}
