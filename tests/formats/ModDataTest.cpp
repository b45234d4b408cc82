// meta.json, weekData.txt lines, and the image header read that sizes a mod image.
#include "formats/ModData.h"
#include "formats/FormatError.h"
#include "formats/ImageHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowbeat {
namespace {

// A key that is absent leaves its field empty and raises no error: contributor B has no role, and
// the object {} sets nothing at all. The unknown key x holds an array, so skipping has to cope
// with values that are not strings.
TEST(ModDataTest, ReadsEveryKeyAndIgnoresOthers) {
    const ModData d = ModData::FromJson(R"({"title":"T","description":"D","homepage":"H",
        "contributors":[{"name":"A","role":"art"},{"name":"B"}],"mod_version":"2","x":[1]})");
    EXPECT_EQ(d.title, "T");
    EXPECT_EQ(d.description, "D");
    EXPECT_EQ(d.homepage, "H");
    ASSERT_EQ(d.contributors.size(), 2u);
    EXPECT_EQ(d.contributors[0].role, "art");
    EXPECT_EQ(d.contributors[1].name, "B");
    EXPECT_TRUE(d.contributors[1].role.empty());
    EXPECT_EQ(d.mod_version, "2");
    const ModData empty = ModData::FromJson("{}");
    EXPECT_TRUE(empty.title.empty());
    EXPECT_TRUE(empty.contributors.empty());
}

// The texts include valid JSON of the wrong shape (an array root, a number as title, an object as
// contributors, a bare number as contributor) and JSON that stops before its closing brace. Both
// kinds must arrive as the same exception type.
TEST(ModDataTest, RefusesWhatIsNotAMetadataObject) {
    for (const char *text : {"", "[]", "{\"title\":1}", "{\"contributors\":{}}",
                             "{\"contributors\":[3]}", "{\"title\":\"a\""}) {
        EXPECT_THROW(ModData::FromJson(text, "m/meta.json"), FormatError) << text;
    }
}

TEST(ModDataTest, WeekLinesSplitAtEveryKindOfBreak) {
    struct Case {
        const char *text;
        std::vector<std::string> lines;
    };
    // A break ends a line and does not separate two, so a trailing break adds no extra entry,
    // while a lone newline still gives one empty line. A carriage return followed by a newline
    // counts as one break: otherwise "Week\r\na" would gain an empty line between Week and a.
    const Case cases[] = {
        {"", {}},
        {"Week", {"Week"}},
        {"Week\n", {"Week"}},
        {"Week\r\na\rb\nc", {"Week", "a", "b", "c"}},
        {"Week\n\nb\n", {"Week", "", "b"}},
        {"\n", {""}},
        {"Week\r\n\r\n", {"Week", ""}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitWeekLines(c.text), c.lines) << "\"" << c.text << "\"";
    }
}

// Builds exactly 24 bytes: the 8-byte signature, the chunk length 13, the type IHDR, then width
// and height. Nothing follows the height, so dropping a single byte already makes the size
// unreadable.
std::vector<uint8_t> PngHead(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t v : {w, h}) {
        // PNG stores integers high byte first, hence the shifts from 24 down to 0: 20000 is 0x4E20
        // and becomes 00 00 4E 20.
        for (int s = 24; s >= 0; s -= 8) {
            b.push_back(static_cast<uint8_t>(v >> s));
        }
    }
    return b;
}

TEST(ImageHeaderTest, ReadsThePngSize) {
    const auto size = ImageHeader::ReadSize(PngHead(20000, 7));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 20000u);
    EXPECT_EQ(size->height, 7u);
    std::vector<uint8_t> shortHead = PngHead(1, 1);
    shortHead.pop_back();
    EXPECT_FALSE(ImageHeader::ReadSize(shortHead));
    std::vector<uint8_t> notIhdr = PngHead(1, 1);
    // Index 12 is the first letter of the chunk type, after 8 signature bytes and 4 length bytes.
    notIhdr[12] = 'X';
    EXPECT_FALSE(ImageHeader::ReadSize(notIhdr));
}

TEST(ImageHeaderTest, WalksJpegSegmentsToTheFrameHeader) {
    // SOI, an APP0 segment of 16 bytes, a DHT (not a frame), then SOF2 of 640 x 480.
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    // A JPEG segment length counts its own two bytes, so 0x0010 leaves 14 bytes of payload.
    jpeg.resize(jpeg.size() + 14, 0);
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0x00, 0x03, 0x00});
    // A frame header holds the height before the width: 0x01E0 is 480 and 0x0280 is 640. The
    // segment declares 17 bytes but stops after the component count, and the size must still be
    // read.
    jpeg.insert(jpeg.end(), {0xFF, 0xC2, 0x00, 0x11, 0x08, 0x01, 0xE0, 0x02, 0x80, 0x03});
    const auto size = ImageHeader::ReadSize(jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640u);
    EXPECT_EQ(size->height, 480u);
    // Scan data before any frame header, a bad segment length, or bytes ending early.
    EXPECT_FALSE(ImageHeader::JpegSize(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xDA, 0, 4}));
    // A length of 1 cannot even cover the length field itself, so the walk has no valid next
    // position.
    EXPECT_FALSE(ImageHeader::JpegSize(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0, 1}));
    // Four bytes fewer leave only the first byte of the height.
    jpeg.resize(jpeg.size() - 4);
    EXPECT_FALSE(ImageHeader::JpegSize(jpeg));
    EXPECT_FALSE(ImageHeader::ReadSize(std::vector<uint8_t>{'G', 'I', 'F', '8'}));
}

} // namespace
} // namespace Marrowbeat
