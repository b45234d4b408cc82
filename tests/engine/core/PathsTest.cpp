/*
 * Checks how paths are joined, how names from outside are kept within a folder, and how the data
 * and assets folders are set. The name table drives one parameterized test that puts each name
 * through both the yes-or-no check and the resolver, which must agree. The folder settings are
 * shared by the whole process, so the tests that change them save the old value first and put it
 * back at the end.
 */
#include "engine/core/Paths.h"

#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using Engine::Paths;

namespace {

// safe is the expected verdict: true when the name can only lead to something below the folder it
// is joined to.
struct NameCase {
    const char *name;
    bool safe;
};

// Names as they come out of mod folders and downloaded lists.
const NameCase kNames[] = {
    {"icon.png", true},
    {"Characters/dad/character.dat", true},
    {"Weeks/week1/img.png", true},
    {"./Songs/Inst.ogg", true},
    {"a..b/c", true},
    {"..hidden", true},
    {"name..", true},
    {"Stages\\street\\stage.json", true},
    {"", false},
    {"..", false},
    {"../meta.json", false},
    {"Songs/../../settings.txt", false},
    {"Songs/..", false},
    {"Songs\\..\\..\\x", false},
    {"..\\x", false},
    {"/etc/passwd", false},
    {"\\server\\share", false},
    {"C:\\Windows", false},
    {"c:relative", false},
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(SafeNameTest, StaysInsideItsFolder) {
    const NameCase &c = GetParam();
    EXPECT_EQ(Paths::IsSafeRelative(c.name), c.safe) << '"' << c.name << '"';
    std::optional<std::string> resolved = Paths::ResolveInside("data/Mods/mine", c.name);
    EXPECT_EQ(resolved.has_value(), c.safe);
    if (resolved) {
        // An accepted name is appended unchanged: a leading "./" or a backslash is not rewritten.
        EXPECT_EQ(*resolved, std::string("data/Mods/mine/") + c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SafeNameTest, ::testing::ValuesIn(kNames));

TEST(PathsTest, NameWithNulByteIsRefused) {
    std::string name("ok.png");
    // The NUL is added by itself, because a C string literal would end there and the climbing part
    // after it would never reach the check.
    name += '\0';
    name += "/../../x";
    EXPECT_FALSE(Paths::IsSafeRelative(name));
}

TEST(PathsTest, JoinUsesOneSlash) {
    struct JoinCase {
        const char *a;
        const char *b;
        const char *joined;
    };
    // An empty side adds no slash, and one already present is not doubled.
    const JoinCase cases[] = {
        {"data", "Mods", "data/Mods"}, {"data/", "Mods", "data/Mods"},        {"", "Mods", "Mods"},
        {"data", "", "data"},          {"/a/b", "c/d.json", "/a/b/c/d.json"},
    };
    for (const JoinCase &c : cases) {
        EXPECT_EQ(Paths::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
    }
}

TEST(PathsTest, DataFolderOverrideIsUsedAndCreated) {
    MbTest::ServicesTempFolder temp(false);
    std::string previous = Paths::PersistentDataPathSetting();
    unsigned generation = Paths::PersistentDataGeneration();
    // Neither folder exists yet, and the trailing slash is there to be dropped.
    std::string wanted = temp.File("nested/data/");
    Paths::SetPersistentDataPath(wanted);
    // The generation is compared only for being different, not for a particular step.
    EXPECT_NE(Paths::PersistentDataGeneration(), generation);
    // Returned without the trailing slash, and made on first use.
    EXPECT_EQ(Paths::PersistentDataPath(), temp.File("nested/data"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.File("nested/data")));
    Paths::SetPersistentDataPath(previous);
}

TEST(PathsTest, WorkingFolderIsAbsoluteCurrentFolder) {
    std::string working = Paths::WorkingFolder();
    ASSERT_FALSE(working.empty());
    EXPECT_EQ(working.front(), '/');
    // Compares the folders themselves, not their spelling, so a symbolic link in the path does no
    // harm.
    EXPECT_TRUE(std::filesystem::equivalent(working, "."));
}

TEST(PathsTest, AssetsPathCanBeSet) {
    std::string previous = Paths::AssetsPath();
    EXPECT_FALSE(previous.empty());
    Paths::SetAssetsPath("/opt/marrowbeat/assets/");
    EXPECT_EQ(Paths::AssetsPath(), "/opt/marrowbeat/assets");
    Paths::SetAssetsPath(previous);
}
