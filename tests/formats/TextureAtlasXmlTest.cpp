/*
 * Checks how a texture atlas in XML becomes a list of frames, and how bad input is reported. Parse
 * takes the text and an optional source name that appears in its errors, while Load starts from a
 * path. Both report failure as a FormatError, so a caller needs one handler for a missing file and
 * a malformed one.
 */
#include "formats/TextureAtlasXml.h"
#include "formats/FormatError.h"

#include <gtest/gtest.h>

using namespace Marrowbeat;

namespace {

// Frames keep document order and are not sorted by name: B0000 stays ahead of A0000. Comments and
// elements other than SubTexture add no frame, which leaves three.
TEST(TextureAtlasXmlTest, ReadsFramesInDocumentOrderWithDefaults) {
    TextureAtlasXml atlas = TextureAtlasXml::Parse(R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="sheet.png">
  <!-- packer comment -->
  <SubTexture name="B0000" x="10" y="20" width="30" height="40" frameX="-2" frameY="-3"
              frameWidth="34" frameHeight="45" rotated="true"/>
  <SubTexture name="A0000" x=" 1 " y="+2" width="3"/>
  <Other name="ignored"/>
  <SubTexture/>
</TextureAtlas>)");
    EXPECT_EQ(atlas.imagePath, "sheet.png");
    ASSERT_EQ(atlas.frame.size(), 3u);
    const SubTextureXml &b = atlas.frame[0];
    EXPECT_EQ(b.name, "B0000");
    EXPECT_EQ(b.x, 10);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.width, 30);
    EXPECT_EQ(b.height, 40);
    EXPECT_EQ(b.frameX, -2);
    EXPECT_EQ(b.frameY, -3);
    EXPECT_EQ(b.frameWidth, 34);
    EXPECT_EQ(b.frameHeight, 45);
    const SubTextureXml &a = atlas.frame[1];
    EXPECT_EQ(a.name, "A0000");
    // Spaces around a number and a leading plus sign are accepted.
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 2);
    EXPECT_EQ(a.height, 0); // missing attributes read as 0
    // An element without attributes still counts as a frame, so positions in the list match the
    // SubTexture elements.
    EXPECT_EQ(atlas.frame[2].name, "");
}

TEST(TextureAtlasXmlTest, BadAtlasesFailWithLineAndColumn) {
    struct Case {
        const char *xml;
        const char *part;
    };
    // The position 2:3 is where the SubTexture tag opens, after two spaces on the second line, and
    // not where the attribute stands. "12px" must be refused and not read as 12, and 99999999999
    // is above the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"<TextureAtlas><SubTexture name=\"a\" x=\"1\"", "sheet.xml:1:"},
        {"<Atlas/>", "expected the root element <TextureAtlas>"},
        {"<TextureAtlas>\n  <SubTexture name=\"a\" x=\"12px\"/></TextureAtlas>",
         "sheet.xml:2:3: SubTexture \"a\": attribute x=\"12px\""},
        {"<TextureAtlas><SubTexture y=\"99999999999\"/></TextureAtlas>", "not a 32-bit integer"},
        {"<TextureAtlas><SubTexture y=\"\"/></TextureAtlas>", "not a 32-bit integer"},
        {"", "sheet.xml"},
    };
    for (const Case &c : cases) {
        try {
            TextureAtlasXml::Parse(c.xml, "sheet.xml");
            ADD_FAILURE() << c.xml;
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
    }
}

TEST(TextureAtlasXmlTest, MissingFileIsATypedError) {
    EXPECT_THROW(TextureAtlasXml::Load("/nonexistent/sheet.xml"), FormatError);
}

} // namespace
