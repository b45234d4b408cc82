/*
 * Loads a character from a folder on disk and checks either the frames, pivots and icons that come
 * out, or that nothing comes out and the log says why. The fixture writes a complete folder before
 * each test: a sheet image, its atlas XML, two icons and a binary record serialized from the
 * in-memory one. A failure test then spoils one thing, by editing the record and writing the
 * folder again or by replacing or removing a file, and calls LoadFolder. Edits to the record reach
 * the disk only through another write.
 */
#include "core/ZibCharacter.h"

#include "characters/TestImages.h"
#include "common/EngineFixture.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "formats/ExportableZibCharacter.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

namespace fs = std::filesystem;

class ZibCharacterTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        folder = fs::path(dataDir()) / "Mods" / "m" / "Characters" / "ghoul";
        record.characterName = "ghoul";
        // Differs on purpose from the folder being loaded: the load must read the folder it is
        // given and still hand this string back unchanged.
        record.xmlPath = "C:/somewhere/else.xml";
        // Name lists out of sheet order, with a repeat and a name the sheet lacks.
        record.animations = {
            {"idle", {"idle0001", "idle0000"}},
            {"Sing Left", {"Sing Left0000"}},
            {"Sing Down", {"Sing Down0000"}},
            {"Sing Up", {"nothing0000", "Sing Up0000"}},
            {"Sing Right", {"Sing Right0001", "Sing Right0000", "Sing Right0000"}},
        };
        record.piviots = {{"idle", {{1.5f, -2.0f}, {0.0f, 3.0f}}}};
        // Comes last because the record is serialized inside this call; anything set after it
        // would not be in character.dat.
        WriteFolder(R"(sheet.png)");
    }

    // Only the name inside the XML varies. The image itself is still written as sheet.png, so a
    // load with a bad name has every real file in place and can fail on the name alone.
    void WriteFolder(const std::string &imagePath) {
        MbTest::WriteText(folder / "character.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath=")" + imagePath + R"(">
  <SubTexture name="idle0000" x="0" y="0" width="10" height="20" frameX="-3" frameY="-1" frameWidth="14" frameHeight="22"/>
  <SubTexture name="idle0001" x="10" y="0" width="10" height="20"/>
  <SubTexture name="Sing Left0000" x="20" y="0" width="10" height="20" rotated="true"/>
  <SubTexture name="Sing Down0000" x="30" y="0" width="10" height="20"/>
  <SubTexture name="Sing Up0000" x="40" y="0" width="10" height="20"/>
  <SubTexture name="Sing Right0000" x="0" y="20" width="12" height="20"/>
  <SubTexture name="Sing Right0001" x="12" y="20" width="12" height="20"/>
</TextureAtlas>)");
        MbTest::WriteBytes(folder / "sheet.png", MbTest::SolidPng(64, 40));
        MbTest::WriteBytes(folder / "icon.png", MbTest::SolidPng(15, 15));
        MbTest::WriteBytes(folder / "icon-ded.png", MbTest::SolidPng(15, 15));
        MbTest::WriteBytes(folder / "character.dat", record.ToNrbf());
    }

    // Keeps order and repeats, so a comparison covers both. An animation that is missing makes
    // at() throw, which fails the test.
    static std::vector<std::string> Names(const ZibCharacter &c, const std::string &anim) {
        std::vector<std::string> names;
        for (const auto &s : c.animations.at(anim)) {
            names.push_back(s->name);
        }
        return names;
    }

    fs::path folder;
    ExportableZibCharacter record;
};

TEST_F(ZibCharacterTest, FramesPlayInSheetOrder) {
    const std::optional<ZibCharacter> c = ZibCharacter::LoadFolder(folder.string());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->characterName, "ghoul");
    EXPECT_EQ(c->xmlPath, "C:/somewhere/else.xml");
    EXPECT_EQ(Names(*c, "idle"), (std::vector<std::string>{"idle0000", "idle0001"}));
    EXPECT_EQ(Names(*c, "Sing Up"), (std::vector<std::string>{"Sing Up0000"}));
    // The record lists 0001, 0000, 0000. Sorting by place in the sheet gives 0000, 0000, 0001: the
    // repeat stays as a second frame and is not merged.
    EXPECT_EQ(Names(*c, "Sing Right"),
              (std::vector<std::string>{"Sing Right0000", "Sing Right0000", "Sing Right0001"}));
    ASSERT_EQ(c->animations.size(), 5u);
    ASSERT_EQ(c->piviots.at("idle").size(), 2u);
    EXPECT_EQ(c->piviots.at("idle")[0].x, 1.5f);
    ASSERT_TRUE(c->icons[0] && c->icons[1]);
    EXPECT_EQ(c->icons[0]->pivot(), Engine::Vec2(0.0f, 0.0f));
}

TEST_F(ZibCharacterTest, FramesFollowTheAtlasRule) {
    const std::optional<ZibCharacter> c = ZibCharacter::LoadFolder(folder.string());
    ASSERT_TRUE(c.has_value());
    // The entry at (0, 0) of size 10 x 20 in a 40-pixel-high sheet: rows 20..40 bottom-up,
    // standing on the centre of its lowest row; the trim values change nothing.
    const Engine::Sprite &first = *c->animations.at("idle")[0];
    EXPECT_EQ(first.rect(), Engine::Rect(0.0f, 40.0f, 10.0f, -20.0f));
    EXPECT_EQ(first.pivot(), Engine::Vec2(0.5f, 1.0f));
    EXPECT_EQ(first.pixelsPerUnit(), 100.0f);
    // Index 2 is "Sing Right0001", because the repeated 0000 takes the first two places. Its sheet
    // entry starts at y = 20, so the rectangle starts at 40 - 20 = 20 and its height of -20
    // reaches down to 0.
    const Engine::Sprite &right = *c->animations.at("Sing Right")[2];
    EXPECT_EQ(right.rect(), Engine::Rect(12.0f, 20.0f, 12.0f, -20.0f));
}

TEST_F(ZibCharacterTest, MissingPieceIsNamedAndSkipped) {
    for (const char *piece :
         {"character.dat", "character.xml", "sheet.png", "icon.png", "icon-ded.png"}) {
        // Rewriting the folder brings back the piece removed in the previous round, so exactly one
        // is missing each time. The capture is also new each round, so an earlier message cannot
        // satisfy the check.
        WriteFolder("sheet.png");
        fs::remove(folder / piece);
        Engine::Log::Capture capture;
        EXPECT_FALSE(ZibCharacter::LoadFolder(folder.string()).has_value()) << piece;
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, piece)) << piece;
    }
}

TEST_F(ZibCharacterTest, RecordWithoutAnAnimationIsSkipped) {
    // Index 3 depends on the order of the list in SetUp. The sheet keeps its "Sing Up0000" entry,
    // so only the record lacks the animation.
    record.animations.erase(record.animations.begin() + 3); // "Sing Up"
    WriteFolder("sheet.png");
    Engine::Log::Capture capture;
    EXPECT_FALSE(ZibCharacter::LoadFolder(folder.string()).has_value());
    EXPECT_TRUE(capture.Contains("Sing Up"));
}

TEST_F(ZibCharacterTest, SheetNameOutsideTheFolderIsRefused) {
    // Covers a parent folder, an absolute path and a backslash separator. A file that cannot be
    // opened would also give no character, so the message is checked to show that the name itself
    // was turned down.
    for (const std::string bad : {"../sheet.png", "/etc/passwd", "..\\sheet.png"}) {
        WriteFolder(bad);
        Engine::Log::Capture capture;
        EXPECT_FALSE(ZibCharacter::LoadFolder(folder.string()).has_value()) << bad;
        EXPECT_TRUE(capture.Contains("not a file name inside the folder")) << bad;
    }
}

TEST_F(ZibCharacterTest, CorruptRecordIsSkipped) {
    // Replaces only the record; the sheet, XML and icons from SetUp stay valid.
    MbTest::WriteBytes(folder / "character.dat", {0x00, 0x01, 0x02, 0xff});
    Engine::Log::Capture capture;
    EXPECT_FALSE(ZibCharacter::LoadFolder(folder.string()).has_value());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "character.dat"));
}

} // namespace
} // namespace Marrowbeat
