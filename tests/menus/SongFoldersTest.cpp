// Checks the listing of song statistics folders from disk.
#include "menus/SongFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// Runs SongFolders against real directories under a temporary root named after the gtest seed and
// the running test. SetUp deletes what an earlier run may have left before it creates the root,
// and TearDown removes it, so the counts see only what the test itself wrote.
class SongFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("mb_songfolders_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(SongFoldersTest, ListsFoldersOnlyInCreationOrder) {
    fs::create_directories(root / "Tutorame");
    fs::create_directories(root / "Bonewalk");
    std::ofstream(root / "stray.txt") << "not a song";
    const auto folders = SongFolders::List(root.string());
    ASSERT_EQ(folders.size(), 2u);
    // Two folders made back to back can carry the same time, so equality is allowed and neither
    // name is expected first.
    EXPECT_LE(folders[0].createdNs, folders[1].createdNs);
    bool sawTutorame = false;
    bool sawBonewalk = false;
    for (const auto &f : folders) {
        sawTutorame |= f.name == "Tutorame";
        sawBonewalk |= f.name == "Bonewalk";
        EXPECT_EQ(f.createdNs, SongFolders::CreationTime((root / f.name).string()));
    }
    EXPECT_TRUE(sawTutorame);
    EXPECT_TRUE(sawBonewalk);
}

TEST_F(SongFoldersTest, MissingFolderListsNothing) {
    EXPECT_TRUE(SongFolders::List((root / "absent").string()).empty());
    // A plain file given as the folder also yields an empty list, not an exception.
    std::ofstream(root / "file") << "x";
    EXPECT_TRUE(SongFolders::List((root / "file").string()).empty());
}

} // namespace
} // namespace Marrowbeat
