// The mod loader: folder layout, broken mods skipped with their reason, names that try to
// leave the mod, file and image bounds, and the gathering of mod characters.
#include "mods/ModLoader.h"

#include "common/EngineFixture.h"
#include "common/ModFixture.h"
#include "core/GlobalDataRudiv.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "menus/MenuMenager.h"
#include "mods/Mod.h"
#include "mods/ModLoadJob.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

// Fixture whose loader reads a Mods folder inside the test's data folder. The loader's folder, the
// cards and the GlobalDataRudiv lists are static, so they outlive a test: SetUp and TearDown both
// reset them, and no test depends on which one ran before it.
class ModLoaderTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because dataDir() is read on the next line.
        EngineFixture::SetUp();
        mods = fs::path(dataDir()) / "Mods";
        fs::create_directories(mods);
        ModLoader::SetModsFolder(mods.string());
        // Several tests compare exact list sizes, so entries left by an earlier test in the same
        // process would be counted as this test's mods.
        GlobalDataRudiv::mods.clear();
        GlobalDataRudiv::customCharacters.clear();
        GlobalDataRudiv::hasLoadedMods = false;
        ModLoader::cards.clear();
    }
    void TearDown() override {
        ModLoader::SetModsFolder("");
        // Mods hold sprites, so the lists are emptied while the engine fixture is still up; the
        // base TearDown comes last.
        GlobalDataRudiv::mods.clear();
        GlobalDataRudiv::customCharacters.clear();
        GlobalDataRudiv::hasLoadedMods = false;
        ModLoader::cards.clear();
        EngineFixture::TearDown();
    }

    // generic_string keeps forward slashes on every platform, so tests can compare the result with
    // modPath or append "/Songs" to it.
    std::string Path(const std::string &name) const { return (mods / name).generic_string(); }

    // A mod with one of everything, its stage pieces and song included.
    fs::path GoodMod(const std::string &name, const std::string &character = "Ghoul") {
        // Returns the mod's root so that a test can damage a single file afterwards. The folder
        // names used here (c, w, songA, Yard) are the ones the broken cases rely on.
        const fs::path mod = mods / name;
        MbTest::WriteMeta(mod, "Mod " + name, "about " + name);
        MbTest::WriteCharacter(mod / "Characters" / "c", character, 100, 80);
        // songB is listed as a track but gets no folder under Songs. The mod still loads: a week's
        // track without a song folder is not a problem.
        MbTest::WriteWeek(mod, "w", "Week\nsongA\nsongB");
        MbTest::WriteFile(mod / "Songs" / "songA" / "normal.json",
                          MbTest::Chart("songA", character, 4, 2));
        MbTest::WriteStage(mod / "Stages" / "Yard");
        return mod;
    }

    fs::path mods;
};

TEST_F(ModLoaderTest, AModWithOnlyMetaJsonHasNothingElse) {
    // An empty JSON object is enough for a mod. Absent folders give empty lists, an absent icon
    // gives a null sprite and an absent title an empty text, none of them an error.
    MbTest::WriteFile(mods / "bare" / "meta.json", "{}");
    const std::optional<Mod> mod = ModLoader::LoadMod(Path("bare"));
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->modPath, Path("bare"));
    EXPECT_TRUE(mod->characters.empty());
    EXPECT_TRUE(mod->weeks.empty());
    EXPECT_TRUE(mod->songNames.empty());
    EXPECT_TRUE(mod->stages.empty());
    EXPECT_EQ(mod->modIcon, nullptr);
    EXPECT_TRUE(mod->data.title.empty());
}

TEST_F(ModLoaderTest, ReadsEveryPartOfAFullMod) {
    const fs::path dir = GoodMod("full");
    MbTest::WritePng(dir / "icon.png", MbTest::Pixels(20, 10, {1, 2, 3, 255}));
    fs::create_directories(dir / "Songs" / "empty");
    const std::optional<Mod> mod = ModLoader::LoadMod(Path("full"));
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->data.title, "Mod full");
    EXPECT_EQ(mod->data.description, "about full");
    ASSERT_EQ(mod->data.contributors.size(), 1u);
    EXPECT_EQ(mod->data.contributors[0].role, "everything");
    ASSERT_NE(mod->modIcon, nullptr);
    // A 20x10 icon is already within the display bound, so it keeps its width of 20.
    EXPECT_EQ(mod->modIcon->pixelWidth(), 20.0f);
    ASSERT_EQ(mod->characters.size(), 1u);
    EXPECT_EQ(mod->characters[0].characterName, "Ghoul");
    for (const char *anim : ZibCharacter::kAnimationNames) {
        // at() throws for a name the character lacks, so a missing animation fails the test as
        // surely as a wrong frame count does.
        EXPECT_EQ(mod->characters[0].animations.at(anim).size(), 2u) << anim;
    }
    ASSERT_EQ(mod->weeks.size(), 1u);
    EXPECT_EQ(mod->weeks[0].weekName, "Week");
    EXPECT_EQ(mod->weeks[0].tracks, (std::vector<std::string>{"songA", "songB"}));
    ASSERT_NE(mod->weeks[0].weekIcon, nullptr);
    // Empty song folders are songs by name.
    std::vector<std::string> songs = mod->songNames;
    // Sorted first, so that the comparison does not depend on the order in which the song folders
    // were listed.
    std::sort(songs.begin(), songs.end());
    EXPECT_EQ(songs, (std::vector<std::string>{"empty", "songA"}));
    ASSERT_EQ(mod->stages.size(), 1u);
    // The folder's name wins over levelName, and the stage knows its folder.
    EXPECT_EQ(mod->stages[0].levelName, "Yard");
    EXPECT_EQ(mod->stages[0].stagePath, Path("full") + "/Stages/Yard");
    EXPECT_EQ(mod->stages[0].levelObjects.size(), 3u);
}

TEST_F(ModLoaderTest, IconsAndWeekBannersAreDecodedAtTheSizeTheyAreShown) {
    const fs::path dir = GoodMod("big");
    // 4096 a side would be 64 MiB decoded; the icons come out within 460x460, the banner
    // within 1120x200, their shapes kept.
    MbTest::WriteFlatPng(dir / "icon.png", 4096, 4096, {9, 8, 7, 255});
    MbTest::WriteFlatPng(dir / "Characters" / "c" / "icon.png", 3000, 1500, {1, 2, 3, 255});
    MbTest::WriteFlatPng(dir / "Weeks" / "w" / "img.png", 4000, 1000, {4, 5, 6, 255});
    // Prepare is used instead of LoadMod because its result still holds the decoded pixels, keyed
    // by file path, together with the full list of problems.
    PreparedMod prepared = ModLoader::Prepare(Path("big"));
    ASSERT_TRUE(prepared.problems.empty()) << prepared.problems.front().reason;
    // A file without an image gives 0x0, so a missing entry shows up as a failed size comparison
    // instead of dereferencing end().
    const auto size = [&](const fs::path &file) {
        const auto it = prepared.images.find(file.generic_string());
        return it == prepared.images.end() ? std::pair{0, 0}
                                           : std::pair{it->second.width, it->second.height};
    };
    // Sizes are divided by the smallest whole number that fits and rounded up. 4096 / 8 = 512 is
    // still over 460, so 9 is used: 455.1 becomes 456.
    EXPECT_EQ(size(dir / "icon.png"), (std::pair{456, 456}));                      // by 9
    // 3000 / 6 = 500 is too wide, so 7 is used: 428.6 becomes 429 and 214.3 becomes 215.
    EXPECT_EQ(size(dir / "Characters" / "c" / "icon.png"), (std::pair{429, 215})); // by 7
    // Here the height decides: dividing by 4 gives 1000x250, wide enough for 1120 but over 200
    // high, so 5 is used.
    EXPECT_EQ(size(dir / "Weeks" / "w" / "img.png"), (std::pair{800, 200}));       // by 5
    // The character's sheet is cut into frames by its pixels: decoded whole.
    EXPECT_EQ(size(dir / "Characters" / "c" / "sheet.png").first, 100);
    const auto it = prepared.images.find((dir / "icon.png").generic_string());
    ASSERT_NE(it, prepared.images.end());
    // Shrinking an image of one colour must leave that colour alone, so the first red byte is
    // still 9.
    EXPECT_EQ(it->second.rgba[0], 9);
}

TEST_F(ModLoaderTest, ImagesPastTheLoadsBudgetAreLeftOutNamingTheFile) {
    const fs::path dir = GoodMod("greedy");
    // At 4 bytes a pixel the icon takes 400 x 400 x 4 = 640000 bytes and the 100x80 sheet 32000.
    // Together that is 672000, past the budget of 650 x 1024 = 665600. The icon is under 460 a
    // side, so it is not shrunk first.
    MbTest::WriteFlatPng(dir / "icon.png", 400, 400, {9, 8, 7, 255});
    // Room for the icon (625 KiB) but not for the character's 31 KiB sheet besides.
    ModImageBudget budget(std::size_t{650} << 10);
    PreparedMod prepared = ModLoader::Prepare(Path("greedy"), &budget);
    // An ASSERT, because the lines below read problems[0].
    ASSERT_FALSE(prepared.problems.empty());
    EXPECT_NE(
        prepared.problems[0].reason.find("over the image budget of the mods: decoded it takes"),
        std::string::npos)
        << prepared.problems[0].reason;
    EXPECT_NE(prepared.problems[0].file.find("Characters/c/sheet.png"), std::string::npos)
        << prepared.problems[0].file;
    // The skipped mod's pixels are given back to the load.
    EXPECT_EQ(budget.used(), 0u);
    // A budget already spent by other mods costs this one only its optional icon.
    const fs::path bare = mods / "bare";
    MbTest::WriteFile(bare / "meta.json", "{}");
    MbTest::WriteFlatPng(bare / "icon.png", 400, 400, {9, 8, 7, 255});
    // 100 KiB is 102400 bytes, far less than the icon's 640000. A mod icon is optional, so going
    // over the budget gives a warning and the mod itself stays usable; a character's sheet is
    // required, so the same shortage is a problem there.
    ModImageBudget spent(std::size_t{100} << 10);
    PreparedMod iconless = ModLoader::Prepare(Path("bare"), &spent);
    EXPECT_TRUE(iconless.problems.empty());
    ASSERT_EQ(iconless.warnings.size(), 1u);
    EXPECT_NE(iconless.warnings[0].reason.find("over the image budget"), std::string::npos);
    // The refused icon must not leave its bytes counted, or later mods would find less room than
    // there is.
    EXPECT_EQ(spent.used(), 0u);
}

TEST_F(ModLoaderTest, AOneLineWeekHasNoTracks) {
    // A member the loader does not know, here an array, is passed over and does not make the mod
    // broken.
    MbTest::WriteFile(mods / "m" / "meta.json", "{\"title\":\"x\",\"unknown\":[1,2]}");
    // The line end must be stripped completely: a leftover \r would end up in the week's name, and
    // the text after the \n must not count as an empty track.
    MbTest::WriteWeek(mods / "m", "solo", "Lonely week\r\n");
    const std::optional<Mod> mod = ModLoader::LoadMod(Path("m"));
    ASSERT_TRUE(mod);
    ASSERT_EQ(mod->weeks.size(), 1u);
    EXPECT_EQ(mod->weeks[0].weekName, "Lonely week");
    EXPECT_TRUE(mod->weeks[0].tracks.empty());
}

// Each broken mod is skipped with a reason that names the file.
struct BrokenCase {
    // Becomes the last part of the generated test's name, so it has to be unique among the cases
    // and made of letters, digits and underscores.
    const char *name;
    // Gets the root folder of a complete mod that is already on disk, and damages it in one way.
    std::function<void(const fs::path &)> breakIt;
    const char *file;   // the file the reason names (ending)
    const char *reason; // a piece of the reason
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *out) {
    *out << c.name;
}

// Adds the case parameter to the loader fixture, so each case runs with its own set-up and emptied
// lists.
class BrokenModTest : public ModLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenModTest, IsSkippedWithTheFileAndTheReason) {
    const BrokenCase &c = GetParam();
    // Starts from a mod that loads, so the reason reported can only come from what breakIt
    // changes.
    const fs::path mod = GoodMod("broken");
    c.breakIt(mod);
    // Has to exist before LoadMod runs, since the log lines are checked as well as the returned
    // problem.
    Engine::Log::Capture capture;
    ModProblem problem;
    EXPECT_FALSE(ModLoader::LoadMod(Path("broken"), &problem));
    // The file and the reason are matched as substrings, so a case gives only the part that
    // identifies them. The paths are expected with forward slashes.
    EXPECT_NE(problem.file.find(c.file), std::string::npos) << problem.file;
    EXPECT_NE(problem.reason.find(c.reason), std::string::npos) << problem.reason;
    // One log line names the mod, the file and the reason.
    int lines = 0;
    // Only lines that announce the skip are counted, so other messages do no harm, but reporting
    // the same skip twice fails the test.
    for (const Engine::LogLine &line : capture.lines()) {
        if (line.message.find("Mod \"broken\" skipped") != std::string::npos) {
            ++lines;
            EXPECT_NE(line.message.find(c.file), std::string::npos) << line.message;
        }
    }
    EXPECT_EQ(lines, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenModTest,
    ::testing::Values(
        BrokenCase{"BadMetaJson",
                   [](const fs::path &m) { MbTest::WriteFile(m / "meta.json", "{\"title\": "); },
                   "meta.json", "invalid JSON"},
        BrokenCase{"MetaTitleNotText",
                   [](const fs::path &m) { MbTest::WriteFile(m / "meta.json", "{\"title\": 3}"); },
                   "meta.json", "title"},
        BrokenCase{"WeekWithoutImage",
                   [](const fs::path &m) { fs::remove(m / "Weeks" / "w" / "img.png"); },
                   "Weeks/w/img.png", "missing"},
        BrokenCase{"WeekImageNotAnImage",
                   [](const fs::path &m) {
                       // The file exists but its content is no image, which must give a different
                       // reason from a missing one.
                       MbTest::WriteFile(m / "Weeks" / "w" / "img.png", "not a png");
                   },
                   "Weeks/w/img.png", "not a PNG or JPEG"},
        // A stage piece's image is only looked at from its header when the mod loads.
        BrokenCase{"StagePieceImageOfHeightZero",
                   [](const fs::path &m) {
                       MbTest::WritePng(m / "Stages" / "Yard" / "floor.png", MbTest::Pixels(40, 0));
                   },
                   "Stages/Yard/floor.png", "has no pixels"},
        BrokenCase{"CharacterWithoutARoleAnimation",
                   [](const fs::path &m) {
                       // The record lacks "Sing Up", which the opponent's up notes play.
                       const fs::path record = m / "Characters" / "c" / "character.dat";
                       std::ifstream in(record, std::ios::binary);
                       const std::vector<std::uint8_t> bytes(
                           (std::istreambuf_iterator<char>(in)), {});
                       // The record is decoded, loses one animation and is encoded again. It stays
                       // a readable record, so the missing animation is the only thing left to
                       // complain about.
                       ExportableZibCharacter c = ExportableZibCharacter::FromNrbf(bytes);
                       std::erase_if(c.animations,
                                     [](const auto &a) { return a.first == "Sing Up"; });
                       MbTest::WriteFile(record, c.ToNrbf());
                   },
                   "character.dat", "has no \"Sing Up\" animation"},
        BrokenCase{"EmptyWeekData",
                   [](const fs::path &m) { MbTest::WriteFile(m / "Weeks" / "w" / "weekData.txt", ""); },
                   "weekData.txt", "empty"},
        BrokenCase{"WeekWithoutWeekData",
                   [](const fs::path &m) { fs::remove(m / "Weeks" / "w" / "weekData.txt"); },
                   "weekData.txt", "missing"},
        BrokenCase{"CharacterWithoutRecord",
                   [](const fs::path &m) { fs::remove(m / "Characters" / "c" / "character.dat"); },
                   "character.dat", "missing"},
        BrokenCase{"CharacterRecordGarbage",
                   [](const fs::path &m) {
                       MbTest::WriteFile(m / "Characters" / "c" / "character.dat", "\x01\x02zz");
                   },
                   "character.dat", ""},
        BrokenCase{"CharacterWithoutDeadIcon",
                   [](const fs::path &m) { fs::remove(m / "Characters" / "c" / "icon-ded.png"); },
                   "icon-ded.png", "missing"},
        BrokenCase{"StageWithoutJson",
                   [](const fs::path &m) { fs::remove(m / "Stages" / "Yard" / "stage.json"); },
                   "Stages/Yard/stage.json", "missing"},
        BrokenCase{"StageJsonBroken",
                   [](const fs::path &m) {
                       MbTest::WriteFile(m / "Stages" / "Yard" / "stage.json", "[1,");
                   },
                   "stage.json", ""},
        BrokenCase{"StagePieceImageMissing",
                   [](const fs::path &m) { fs::remove(m / "Stages" / "Yard" / "floor.png"); },
                   "floor.png", "missing"},
        // Names that try to leave the mod.
        BrokenCase{"StageImageNameClimbsOut",
                   [](const fs::path &m) {
                       // Writes the same stage again to get its Level back, so one image name can
                       // be changed and the JSON saved over the first.
                       Level level = MbTest::WriteStage(m / "Stages" / "Yard");
                       // From Stages/Yard the three steps up lead to Stages, to the mod and then
                       // to the Mods folder, which is where outside.png is written below.
                       level.levelObjects[0].imageName = "../../../outside.png";
                       MbTest::WriteFile(m / "Stages" / "Yard" / "stage.json", level.ToJson());
                       // The target really exists and is a valid PNG, so the refusal is due to
                       // where the name leads and not to a missing file.
                       MbTest::WritePng(m.parent_path() / "outside.png", MbTest::Pixels(4, 4));
                   },
                   "outside.png", "refused"},
        BrokenCase{"StageImageNameAbsolute",
                   [](const fs::path &m) {
                       Level level = MbTest::WriteStage(m / "Stages" / "Yard");
                       // Joining an absolute path to a folder with the filesystem / operator drops
                       // the folder, so such a name has to be refused before it is joined.
                       level.levelObjects[1].imageName = "/etc/passwd";
                       MbTest::WriteFile(m / "Stages" / "Yard" / "stage.json", level.ToJson());
                   },
                   "/etc/passwd", "refused"},
        BrokenCase{"AtlasImagePathClimbsOut",
                   [](const fs::path &m) {
                       // Backslashes must count as separators on every platform. Where they are
                       // ordinary characters, this would otherwise pass as one odd file name and
                       // be reported as missing.
                       MbTest::WriteFile(
                           m / "Characters" / "c" / "character.xml",
                           "<TextureAtlas imagePath=\"..\\..\\..\\sheet.png\">"
                           "<SubTexture name=\"idle0000\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>"
                           "</TextureAtlas>");
                   },
                   "sheet.png", "refused"},
        BrokenCase{"StageAtlasImagePathClimbsOut",
                   [](const fs::path &m) {
                       // Four steps up from Stages/Yard end in the folder that holds Mods. The
                       // atlas has no frames, so its image path alone must cause the refusal.
                       MbTest::WriteFile(m / "Stages" / "Yard" / "lamp.xml",
                                         "<TextureAtlas imagePath=\"../../../../x.png\"/>");
                   },
                   "x.png", "refused"},
        BrokenCase{"SymlinkedCharacterFolderLeadsOutside",
                   [](const fs::path &m) {
                       const fs::path outside = m.parent_path().parent_path() / "elsewhere";
                       // A complete character is put at the far end of the link, so its location
                       // is the only thing wrong with it.
                       MbTest::WriteCharacter(outside, "Thief", 100, 80);
                       // The real folder has to go first, as a link cannot be created over an
                       // existing name.
                       fs::remove_all(m / "Characters" / "c");
                       fs::create_directory_symlink(outside, m / "Characters" / "c");
                   },
                   "Characters/c", "outside the mod folder"},
        BrokenCase{"SymlinkedSheetLeadsOutside",
                   [](const fs::path &m) {
                       const fs::path outside = m.parent_path().parent_path() / "loot.png";
                       // The same 100x80 size as the sheet it replaces, so the picture would fit
                       // the character if the link were followed.
                       MbTest::WritePng(outside, MbTest::Pixels(100, 80));
                       fs::remove(m / "Characters" / "c" / "sheet.png");
                       fs::create_symlink(outside, m / "Characters" / "c" / "sheet.png");
                   },
                   "sheet.png", "outside the mod folder"},
        BrokenCase{"StageTxtClimbsOut",
                   [](const fs::path &m) {
                       // Resolved from Songs/songA this leads to a stage that exists inside the
                       // mod, and it is still refused: stage.txt holds a stage's name, not a path.
                       MbTest::WriteFile(m / "Songs" / "songA" / "stage.txt", "../../Stages/Yard");
                   },
                   "stage.txt", "refused"},
        BrokenCase{"StageTxtNamesNoStage",
                   [](const fs::path &m) {
                       MbTest::WriteFile(m / "Songs" / "songA" / "stage.txt", "Nowhere\n");
                   },
                   "stage.txt", "Nowhere"},
        // Bounds: refused before being read whole.
        BrokenCase{"MetaJsonOverTheLimit",
                   [](const fs::path &m) {
                       // resize_file pads the file with zero bytes to one byte past the limit. The
                       // padded text is not valid JSON either, so getting the size as the reason
                       // shows that the size is checked before parsing.
                       fs::resize_file(m / "meta.json", ModFolder::kMaxFileBytes + 1);
                   },
                   "meta.json", "over the limit"},
        BrokenCase{"StageJsonOverTheLimit",
                   [](const fs::path &m) {
                       fs::resize_file(m / "Stages" / "Yard" / "stage.json",
                                       ModFolder::kMaxFileBytes + 1);
                   },
                   "stage.json", "over the limit"},
        BrokenCase{"SheetWiderThanTheLimit",
                   [](const fs::path &m) {
                       // Only the header: a decoder would need 20000 x 8 pixels.
                       std::vector<std::uint8_t> png = MbTest::EncodePng(MbTest::Pixels(1, 1));
                       // Bytes 16 to 19 of a PNG hold the width, highest byte first, after the
                       // 8-byte signature and the header chunk's length and type. 0x4e20 is 20000,
                       // over 16384. The chunk's checksum no longer matches, so the size has to be
                       // judged before any decoding.
                       png[16] = 0;
                       png[17] = 0;
                       png[18] = 0x4e;
                       png[19] = 0x20; // width 20000
                       MbTest::WriteFile(m / "Characters" / "c" / "sheet.png", png);
                   },
                   "sheet.png", "over the limit of 16384"}),
    [](const ::testing::TestParamInfo<BrokenCase> &p) { return std::string(p.param.name); });

// Four separate faults in four parts of the mod: a check that stopped at the first would make the
// mod's author repair and reload once for each.
TEST_F(ModLoaderTest, EveryProblemOfAModIsFoundNotOnlyTheFirst) {
    const fs::path mod = GoodMod("broken");
    MbTest::WriteFile(mod / "meta.json", "{\"title\": ");
    fs::remove(mod / "Characters" / "c" / "icon.png");
    fs::remove(mod / "Weeks" / "w" / "img.png");
    MbTest::WriteFile(mod / "Stages" / "Yard" / "lamp.xml", "<TextureAtlas");
    Engine::Log::Capture capture;
    // Prepare returns the whole list, where LoadMod hands back a single ModProblem.
    const PreparedMod prepared = ModLoader::Prepare(Path("broken"));
    std::string files;
    for (const ModProblem &p : prepared.problems) {
        files += p.file + "\n";
    }
    // The exact count also catches one fault being reported twice.
    ASSERT_EQ(prepared.problems.size(), 4u) << files;
    for (const char *file :
         {"meta.json", "Characters/c/icon.png", "Weeks/w/img.png", "Stages/Yard/lamp.xml"}) {
        EXPECT_NE(files.find(file), std::string::npos) << file << " in\n" << files;
    }
    // The song naming the broken stage is not blamed for it.
    MbTest::WriteFile(mod / "Songs" / "songA" / "stage.txt", "Yard\n");
    // Still 4: Yard has a folder in this mod, so the song's stage name is valid even though the
    // stage itself has a fault.
    EXPECT_EQ(ModLoader::Prepare(Path("broken")).problems.size(), 4u);
}

TEST_F(ModLoaderTest, ASiblingFolderWhoseNameStartsWithTheModsIsNotInsideIt) {
    fs::create_directories(mods / "a");
    MbTest::WriteFile(mods / "ab" / "secret.png", "x");
    const ModFolder folder(Path("a"));
    // "a" has no Songs folder here, so a path need not exist to count as inside. The folder itself
    // counts too, as the next check shows.
    EXPECT_TRUE(folder.Contains(Path("a") + "/Songs"));
    EXPECT_TRUE(folder.Contains(Path("a")));
    // ".../Mods/ab" begins with the text ".../Mods/a", so a plain prefix comparison would let it
    // through; the match has to end at a path separator.
    EXPECT_FALSE(folder.Contains(Path("ab")));
    EXPECT_FALSE(folder.Contains(Path("ab") + "/secret.png"));
    ModProblem problem;
    // The file exists and could be read, so the failure comes from its location alone.
    EXPECT_FALSE(folder.ReadText(Path("ab") + "/secret.png", &problem));
    EXPECT_NE(problem.reason.find("outside the mod folder"), std::string::npos);
}

TEST_F(ModLoaderTest, ABrokenModBetweenTwoGoodOnesSkipsOnlyItself) {
    GoodMod("a", "Alpha");
    GoodMod("b", "Beta");
    GoodMod("c", "Gamma");
    MbTest::WriteFile(mods / "b" / "meta.json", "{not json");
    fs::create_directories(mods / "notamod"); // no meta.json: not a card at all
    // LoadMods fills the cards and the mod list; GatherModCharacters is called after it to collect
    // the characters of the loaded mods.
    MenuMenager::LoadMods();
    MenuMenager::GatherModCharacters();
    EXPECT_TRUE(GlobalDataRudiv::hasLoadedMods);
    ASSERT_EQ(GlobalDataRudiv::mods.size(), 2u);
    // Three cards for two mods: a broken mod keeps a card that carries its reason, while a folder
    // without meta.json gets none.
    ASSERT_EQ(ModLoader::cards.size(), 3u);
    int skipped = 0;
    for (const ModCard &card : ModLoader::cards) {
        // A card without a mod is one that was skipped, and its skipped field then says which file
        // and why.
        if (!card.mod) {
            ++skipped;
            EXPECT_EQ(card.folderName, "b");
            EXPECT_NE(card.skipped.file.find("b/meta.json"), std::string::npos);
        }
    }
    EXPECT_EQ(skipped, 1);
    std::vector<std::string> names;
    for (const ZibCharacter &c : GlobalDataRudiv::customCharacters) {
        names.push_back(c.characterName);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Gamma"}));

    // Loading again gives the same list, not a doubled one.
    MenuMenager::LoadMods();
    // Both calls must replace what they filled before; appending would give 4 mods, 6 cards and 4
    // characters here.
    MenuMenager::GatherModCharacters();
    EXPECT_EQ(GlobalDataRudiv::mods.size(), 2u);
    EXPECT_EQ(ModLoader::cards.size(), 3u);
    EXPECT_EQ(GlobalDataRudiv::customCharacters.size(), 2u);
}

TEST_F(ModLoaderTest, CardsAndModsFollowTheFolderOrderWhateverTheThreads) {
    for (int i = 0; i < 12; ++i) {
        GoodMod("m" + std::to_string(i), "C" + std::to_string(i));
    }
    std::vector<std::string> expected;
    // The order is taken from the folder listing and not counted from 0 to 11, because names need
    // not follow the numbers: as text, "m10" sorts before "m2".
    for (const std::string &name : ModFolder::SubFolders(mods.string())) {
        expected.push_back(name);
    }
    // One thread finishes the mods in turn, while five can finish them in any order; the cards
    // must come out the same either way.
    for (int threads : {1, 5}) {
        ModLoadJob job;
        ASSERT_TRUE(job.Begin(mods.string(), threads));
        // Step-wise, as the title screen does it.
        while (!job.done()) {
            job.Step(2);
        }
        std::vector<std::string> order;
        for (const ModCard &card : job.cards()) {
            // Checked before the order, so a mod that failed to load is reported with its own
            // reason.
            ASSERT_TRUE(card.mod) << card.folderName << ": " << card.skipped.reason;
            order.push_back(card.folderName);
        }
        EXPECT_EQ(order, expected) << threads << " threads";
        EXPECT_EQ(job.LoadedMods().size(), 12u);
    }
}

TEST_F(ModLoaderTest, WithoutAModsFolderTheListStaysAsItWas) {
    GoodMod("a");
    MenuMenager::LoadMods();
    ASSERT_EQ(GlobalDataRudiv::mods.size(), 1u);
    // The first load set this flag, so it is cleared by hand; otherwise the last check could not
    // tell whether the second LoadMods had set it again.
    GlobalDataRudiv::hasLoadedMods = false;
    ModLoader::SetModsFolder((fs::path(dataDir()) / "NoSuchFolder").string());
    MenuMenager::LoadMods();
    // The mod from the first load is still listed: a missing folder ends the load before the lists
    // are replaced.
    EXPECT_EQ(GlobalDataRudiv::mods.size(), 1u);
    EXPECT_FALSE(GlobalDataRudiv::hasLoadedMods);
}

TEST_F(ModLoaderTest, AModFolderThatIsALinkToOutsideIsNotRead) {
    const fs::path outside = fs::path(dataDir()) / "outsideMod";
    // The target is a usable mod with a valid meta.json, so only the link leading out of the Mods
    // folder can be the reason to skip it.
    MbTest::WriteFile(outside / "meta.json", "{\"title\":\"sneaky\"}");
    fs::create_directory_symlink(outside, mods / "linked");
    GoodMod("real");
    MenuMenager::LoadMods();
    // The link still gets a card, so the player can see why that mod is absent.
    ASSERT_EQ(ModLoader::cards.size(), 2u);
    ASSERT_EQ(GlobalDataRudiv::mods.size(), 1u);
    EXPECT_EQ(GlobalDataRudiv::mods[0]->data.title, "Mod real");
    for (const ModCard &card : ModLoader::cards) {
        if (!card.mod) {
            EXPECT_NE(card.skipped.reason.find("outside the mods folder"), std::string::npos);
        }
    }
}

TEST_F(ModLoaderTest, TheModsFolderDefaultsToDataModsOfTheWorkingFolder) {
    ModLoader::SetModsFolder("");
    EXPECT_EQ(ModLoader::ModsFolder(), Engine::Paths::WorkingFolder() + "/data/Mods/");
    // A relative folder is joined to the working folder and closed with a slash, so callers can
    // append a mod's name directly. TearDown resets the setting for the next test.
    ModLoader::SetModsFolder("relative/mods");
    EXPECT_EQ(ModLoader::ModsFolder(), Engine::Paths::WorkingFolder() + "/relative/mods/");
}

} // namespace
} // namespace Marrowbeat
