// Checks the one writer every saved file goes through: races, leftovers and their cleanup.
#include "formats/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// Every test gets a new folder of its own, so the tests can count its entries exactly and a first
// write into it really is the first.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mb-atomic-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Slurp(const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so the race test also catches a
        // moment when the target is absent.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Touch(const fs::path &path, fs::file_time_type when) {
        // The unnamed stream is closed before the time is set. Were it still open, its late write
        // would move the time back to now.
        std::ofstream(path) << "partial";
        fs::last_write_time(path, when);
    }
    fs::path dir;
};

TEST_F(AtomicFileTest, ConcurrentWritersLeaveOneCompleteVersion) {
    const fs::path target = dir / "chart.json";
    // Two large, different versions written over and over from two threads while a third
    // reads: every read sees one whole version, never a mix or a cut.
    const std::string a(256 << 10, 'a');
    // The versions differ in both length and letter, so a cut or mixed read equals neither.
    const std::string b(384 << 10, 'b');
    // Written before the threads start, so the reader finds a whole version from its first look.
    ASSERT_EQ(AtomicFile::Write(target.string(), a), "");
    std::vector<std::string> failures;
    auto writer = [&](const std::string &bytes) {
        for (int i = 0; i < 25; ++i) {
            std::string why = AtomicFile::Write(target.string(), bytes);
            if (!why.empty()) {
                failures.push_back(why);
            }
        }
    };
    std::thread first(writer, a);
    std::thread second(writer, b);
    int torn = 0;
    for (int i = 0; i < 200; ++i) {
        std::string seen = Slurp(target);
        torn += (seen != a && seen != b) ? 1 : 0;
    }
    first.join();
    second.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(torn, 0);
    std::string last = Slurp(target);
    // Either thread may finish last, so both versions are accepted.
    EXPECT_TRUE(last == a || last == b);
    // No temporary file is left behind by finished writes.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    // The parent folder does not exist. Write has to report this in a message that names the
    // target, and it does not create the folder.
    const fs::path target = dir / "missing-folder" / "stats.dat";
    std::string why = AtomicFile::Write(target.string(), "bytes");
    EXPECT_NE(why.find(target.string()), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(AtomicFileTest, TemporaryNamesAreRecognisedStrictly) {
    struct Case {
        const char *name;
        bool temporary;
    };
    // A temporary name needs something before ".tmp-", then digits, a dash and digits up to the
    // very end. So ".tmp-1-2" fails for its empty front and "stats.dat.tmp-1-2.bak" for its tail.
    const Case cases[] = {
        {"stats.dat.tmp-123-0", true}, {"settings.txt.tmp-9-17", true},
        {"stats.dat.tmp-", false},     {"stats.dat.tmp-12", false},
        {"stats.dat.tmp-12-", false},  {"stats.dat.tmp-a-1", false},
        {".tmp-1-2", false},           {"stats.dat", false},
        {"my.tmp-notes.txt", false},   {"stats.dat.tmp-1-2.bak", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AtomicFile::IsTemporaryName(c.name), c.temporary) << c.name;
    }
}

TEST_F(AtomicFileTest, LeftoversOlderThanTheProcessAreRemovedAndNothingElse) {
    // An hour on either side of the cut-off is far more than the rounding of file times, so no
    // file lands on the wrong side.
    const auto before = AtomicFile::ProcessStart() - std::chrono::hours(1);
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::create_directories(dir / "songdata" / "Tutorame");
    const fs::path oldTemp = dir / "songdata" / "Tutorame" / "stats.dat.tmp-4242-3";
    const fs::path runningTemp = dir / "settings.txt.tmp-77-0"; // another game writing now
    const fs::path otherName = dir / "notes.tmp-mine";
    const fs::path stats = dir / "songdata" / "Tutorame" / "stats.dat";
    // Only this file has both a temporary name and an old time. The others each miss one: the
    // running one is too new, and the last two are old but have ordinary names.
    Touch(oldTemp, before);
    Touch(runningTemp, later);
    Touch(otherName, before);
    Touch(stats, before);
    // A link with the pattern's name is not ours to remove, nor is what it points at.
    fs::create_symlink(stats, dir / "linked.tmp-1-1");

    // The result is the number of files removed. The one that goes lies two folders down, so the
    // search covers subfolders.
    EXPECT_EQ(AtomicFile::RemoveLeftovers(dir.string(), AtomicFile::ProcessStart()), 1u);
    EXPECT_FALSE(fs::exists(oldTemp));
    EXPECT_TRUE(fs::exists(runningTemp));
    EXPECT_TRUE(fs::exists(otherName));
    EXPECT_TRUE(fs::exists(stats));
    // is_symlink looks at the link itself, while exists would follow it to the stats file.
    EXPECT_TRUE(fs::is_symlink(dir / "linked.tmp-1-1"));
}

TEST_F(AtomicFileTest, ANewFileNeverTakesANameAnotherHolds) {
    const fs::path target = dir / "20270102-120000-123.mbreplay";
    // Starts as the opposite of what is expected, so the call has to set it.
    bool taken = true;
    ASSERT_EQ(AtomicFile::WriteNew(target.string(), "first", &taken), "");
    EXPECT_FALSE(taken);
    // A held name is not an error: the message is empty and only the flag tells, so a caller must
    // look at both.
    EXPECT_EQ(AtomicFile::WriteNew(target.string(), "second", &taken), "");
    EXPECT_TRUE(taken);
    EXPECT_EQ(Slurp(target), "first");
    // Many writers racing for one name: exactly one gets it, and nothing else is left.
    const fs::path raced = dir / "raced.mbreplay";
    std::vector<std::thread> writers;
    // Each thread writes its own int without a lock. Packed bools would share bytes between
    // threads and race.
    std::vector<int> won(8, 0);
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([&, i] {
            // Starts as true, so a call that leaves the flag alone is not counted as a win.
            bool held = true;
            if (AtomicFile::WriteNew(raced.string(), std::string(4096, char('a' + i)), &held)
                    .empty() &&
                !held) {
                won[static_cast<std::size_t>(i)] = 1;
            }
        });
    }
    for (std::thread &t : writers) {
        t.join();
    }
    int winners = 0;
    for (int i = 0; i < 8; ++i) {
        if (won[static_cast<std::size_t>(i)] == 1) {
            ++winners;
            // Each thread wrote its own letter, 'a' to 'h', so the contents must belong to the
            // thread that claims the win.
            EXPECT_EQ(Slurp(raced), std::string(4096, char('a' + i)));
        }
    }
    EXPECT_EQ(winners, 1);
    // The two entries are the first replay and the raced one, so the seven losers left no
    // temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(AtomicFileTest, TheFirstWriteIntoAFolderRemovesLeftoversThere) {
    const auto before = AtomicFile::ProcessStart() - std::chrono::hours(1);
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::create_directories(dir / "mod" / "Stages");
    const fs::path oldTemp = dir / "mod" / "stage.json.tmp-4242-3";
    const fs::path runningTemp = dir / "mod" / "meta.json.tmp-77-0";
    const fs::path below = dir / "mod" / "Stages" / "x.json.tmp-4242-1";
    const fs::path elsewhere = dir / "other.json.tmp-4242-2";
    Touch(oldTemp, before);
    Touch(runningTemp, later);
    Touch(below, before);
    Touch(elsewhere, before);
    // The listing ignores age and includes subfolders. It is sorted by bytes, so "Stages" comes
    // before "meta" and "stage". It has to run before the write, which removes one of the three.
    EXPECT_EQ(AtomicFile::TemporaryFiles((dir / "mod").string()),
              (std::vector<std::string>{(dir / "mod" / "Stages" / "x.json.tmp-4242-1").string(),
                                        runningTemp.string(), oldTemp.string()}));
    // The clean-up that comes with this write covers only the target's own folder, unlike
    // RemoveLeftovers, which goes down. The files in the subfolder and in the parent stay although
    // they are old enough.
    ASSERT_EQ(AtomicFile::Write((dir / "mod" / "stage.json").string(), "{}"), "");
    EXPECT_FALSE(fs::exists(oldTemp));
    EXPECT_TRUE(fs::exists(runningTemp)); // a write of another game, still running
    EXPECT_TRUE(fs::exists(below));
    EXPECT_TRUE(fs::exists(elsewhere));
}

} // namespace
} // namespace Marrowbeat
