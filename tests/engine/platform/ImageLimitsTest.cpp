// Image files that lie about themselves are refused before any decoder reads them.
#include "engine/platform/ImageLimits.h"
#include "engine/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes &b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        b.push_back(static_cast<uint8_t>(v >> shift));
    }
}

// A PNG's chunks as the tests need them; lengths are written as given, CRCs are left zero
// (the structure check does not read them; the decoder would).
Bytes Chunk(const char *type, uint32_t claimedLength, const Bytes &data) {
    Bytes b;
    Put32(b, claimedLength);
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    Put32(b, 0);
    return b;
}

Bytes Png(uint32_t width, uint32_t height, const std::vector<Bytes> &chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Bytes head = Chunk("IHDR", 13, ihdr);
    b.insert(b.end(), head.begin(), head.end());
    for (const Bytes &c : chunks) {
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

Bytes Jpeg(uint32_t width, uint32_t height) {
    Bytes b = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 'J', 'F'};
    b.insert(b.end(), {0xff, 0xc0, 0x00, 0x0b, 8});
    b.push_back(static_cast<uint8_t>(height >> 8));
    b.push_back(static_cast<uint8_t>(height));
    b.push_back(static_cast<uint8_t>(width >> 8));
    b.push_back(static_cast<uint8_t>(width));
    b.insert(b.end(), {1, 1, 0x11, 0});
    b.insert(b.end(), {0xff, 0xda, 0x00, 0x02});
    return b;
}

struct Case {
    const char *label;
    Bytes bytes;
    bool accepted;
    const char *why; // part of the reason when refused
};

TEST(ImageLimits, StructureAndSizeAreCheckedBeforeDecoding) {
    const Bytes iend = Chunk("IEND", 0, {});
    // 57 bytes: a header, then an ancillary chunk that claims nearly 2 GiB.
    Bytes huge = Png(1, 1, {Chunk("zTXt", 0x7ffffff0u, Bytes(12, 'x'))});
    ASSERT_EQ(huge.size(), 57u);
    const Case cases[] = {
        {"well formed", Png(4, 4, {Chunk("IDAT", 2, {1, 2}), iend}), true, ""},
        {"huge ancillary chunk", huge, false, "more than the file has"},
        {"length past the end", Png(2, 2, {Chunk("tEXt", 40, Bytes(8, 'a'))}), false,
         "more than the file has"},
        {"over the PNG maximum", Png(2, 2, {Chunk("tEXt", 0x80000000u, {}), iend}), false,
         "more than the file has"},
        {"no end chunk", Png(2, 2, {Chunk("IDAT", 2, {1, 2})}), false, "end chunk"},
        {"too wide", Png(16385, 1, {iend}), false, "16385x1"},
        {"too many pixels", Png(10000, 10000, {iend}), false, "M pixels"},
        {"no pixels", Png(0, 5, {iend}), false, "no pixels"},
        {"header not first", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0,
                                   0,    0,   'I', 'E', 'N',  'D',  0,    0,    0, 0},
         false, "header chunk"},
        {"jpeg within limits", Jpeg(64, 48), true, ""},
        {"jpeg claiming more than its data", Jpeg(640, 480), false, "more than its 17 bytes"},
        {"png claiming more than its data", Png(4096, 4096, {Chunk("IDAT", 2, {1, 2}), iend}),
         false, "more than its 2 bytes"},
        {"jpeg too tall", Jpeg(10, 20000), false, "10x20000"},
        {"jpeg lying segment", Bytes{0xff, 0xd8, 0xff, 0xe1, 0xff, 0xff, 1, 2}, false,
         "more than the file has"},
        {"jpeg without frame", Bytes{0xff, 0xd8, 0xff, 0xda, 0, 2}, false, "frame header"},
        {"neither", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, false, "not a PNG or JPEG"},
        {"empty", Bytes{}, false, "not a PNG or JPEG"},
    };
    for (const Case &c : cases) {
        Engine::Platform::ImageHeader header;
        std::string error;
        EXPECT_EQ(Engine::Platform::CheckImageHeader(c.bytes.data(), c.bytes.size(), header, error),
                  c.accepted)
            << c.label << ": " << error;
        if (!c.accepted) {
            EXPECT_NE(error.find(c.why), std::string::npos) << c.label << ": " << error;
        }
    }
}

TEST(ImageLimits, TheDecoderRefusesALyingPngWithItsName) {
    Bytes huge = Png(1, 1, {Chunk("zTXt", 0x7ffffff0u, Bytes(12, 'x'))});
    std::string error;
    EXPECT_FALSE(Engine::DecodeImageBytes(huge, "Stages/bad/sky.png", &error));
    EXPECT_NE(error.find("Stages/bad/sky.png"), std::string::npos) << error;
    EXPECT_NE(error.find("more than the file has"), std::string::npos) << error;
}

TEST(ImageLimits, RealJpegStillDecodes) {
    std::ifstream in(MB_TEST_DATA_DIR "/engine/red8.jpg", std::ios::binary);
    Bytes jpeg{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(jpeg.empty());
    std::string error;
    auto pixels = Engine::DecodeImageBytes(jpeg, "red8.jpg", &error);
    ASSERT_TRUE(pixels) << error;
    EXPECT_EQ(pixels->width, 8);
}

} // namespace
