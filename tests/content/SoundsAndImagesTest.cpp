// The sounds, music and UI images the other parts of the game load by path: present,
// decodable, and of the sizes the content layout promises.
#include "content/ContentAssets.h"

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

using namespace MbContentTest;

namespace {

// Both bounds are inclusive and in seconds.
struct Sound {
    const char *path;
    double minSeconds, maxSeconds;
};

// 16 bars of four beats at 102 beats per minute.
constexpr double kMenuLoop = 16 * 4 * 60.0 / 102.0;

const Sound kSounds[] = {
    {"music/menu.ogg", kMenuLoop - 0.03, kMenuLoop + 0.03},
    {"music/gameover.ogg", 10, 60},
    {"sounds/three.ogg", 0.1, 1.5},
    {"sounds/two.ogg", 0.1, 1.5},
    {"sounds/one.ogg", 0.1, 1.5},
    {"sounds/go.ogg", 0.1, 1.5},
    {"sounds/miss1.ogg", 0.1, 1.5},
    {"sounds/miss2.ogg", 0.1, 1.5},
    {"sounds/miss3.ogg", 0.1, 1.5},
    {"sounds/scroll.ogg", 0.05, 1.0},
    {"sounds/select.ogg", 0.1, 2.0},
    {"sounds/back.ogg", 0.1, 2.0},
    {"sounds/gameover-confirm.ogg", 0.5, 4.0},
    {"sounds/start.ogg", 0.1, 2.0},
    {"sounds/thunder.ogg", 1.0, 5.0},
    {"sounds/chimes.ogg", 1.0, 5.0},
};

class SoundFiles : public ::testing::TestWithParam<Sound> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Sound.
// Without it a failing case would print the raw bytes of the struct instead of the path.
void PrintTo(const Sound &s, std::ostream *os) {
    *os << s.path;
}

} // namespace

// The load check is an ASSERT, so a clip that failed to decode stops here with its error and its
// length and samples are not judged.
TEST_P(SoundFiles, DecodesWithAudibleSoundOfTheRightLength) {
    auto clip = Engine::AudioClip::LoadNow((AssetsDir() / GetParam().path).string());
    ASSERT_TRUE(clip->isLoaded()) << clip->error();
    EXPECT_GE(clip->length(), GetParam().minSeconds);
    EXPECT_LE(clip->length(), GetParam().maxSeconds);
    float peak = 0;
    // Samples are interleaved with two to a frame, hence frameCount() * 2. The peak is taken over
    // both channels, so sound in one of them is enough.
    for (int64_t i = 0; i < clip->frameCount() * 2; ++i)
        peak = std::max(peak, std::abs(clip->sample(static_cast<size_t>(i))));
    // 0.05 of full scale is about -26 dB.
    EXPECT_GT(peak, 0.05f) << "silent";
    EXPECT_LE(peak, 1.01f) << "clipped";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, SoundFiles, ::testing::ValuesIn(kSounds),
                         [](const auto &p) { return SongParamName(p.param.path); });

namespace {

// Width and height are in pixels and are compared exactly, with no tolerance.
struct Image {
    const char *path;
    uint32_t width, height;
};

const Image kImages[] = {
    {"ui/notes/note-left.png", 112, 112},
    {"ui/notes/note-right.png", 112, 112},
    {"ui/notes/hold-up.png", 44, 56},
    {"ui/notes/hold-end-down.png", 44, 56},
    {"ui/ratings/sick.png", 320, 120},
    {"ui/ratings/shit.png", 320, 120},
    {"ui/countdown/ready.png", 560, 220},
    {"ui/countdown/go.png", 560, 220},
    {"ui/hud/healthbar.png", 640, 36},
    {"ui/hud/healthbar-player.png", 600, 18},
    {"ui/hud/healthbar-enemy.png", 600, 18},
    {"ui/pause/overlay.png", 1280, 720},
    {"ui/pause/item.png", 520, 150},
    {"ui/gameover/background.png", 1280, 720},
    {"ui/gameover/lock.png", 90, 90},
    {"ui/menu/logo.png", 720, 400},
    {"ui/menu/menu-bg.png", 1280, 720},
    {"ui/difficulty/easy.png", 240, 80},
    {"ui/difficulty/normal.png", 300, 80},
    {"ui/difficulty/hard.png", 240, 80},
    {"ui/weeks/week0.png", 560, 100},
    {"ui/weeks/week10.png", 560, 100},
    {"portraits/bf.png", 400, 400},
    {"characters/bf/icon.png", 150, 150},
    {"characters/tavin/icon-ded.png", 150, 150},
};

void PrintTo(const Image &i, std::ostream *os) {
    *os << i.path;
}

class ImageFiles : public ::testing::TestWithParam<Image> {};

// The bytes are widened before the shift because a plain unsigned char would be promoted to int,
// and a first byte of 0x80 or more shifted by 24 would not fit. Example: 00 00 02 80 gives 2 * 256
// + 128 = 640.
uint32_t BigEndian(const unsigned char *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

// Reads just the first 24 bytes: an 8-byte signature, the 4-byte length and 4-byte type of the
// IHDR chunk, which PNG puts first, then width and height. The pixels are not decoded.
TEST_P(ImageFiles, IsAPngOfThePromisedSize) {
    std::ifstream in(AssetsDir() / GetParam().path, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().path;
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    // A shorter file would leave zeros in the rest of the header, so it is stopped before any
    // field is read.
    ASSERT_EQ(in.gcount(), 24);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_TRUE(std::equal(signature, signature + 8, header));
    EXPECT_EQ(BigEndian(header + 16), GetParam().width);
    EXPECT_EQ(BigEndian(header + 20), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ImageFiles, ::testing::ValuesIn(kImages),
                         [](const auto &p) { return SongParamName(p.param.path); });

// The first dash splits the line and both sides need at least one character. "a-b" has its dash at
// 1 and 2 < 3 passes; "a-" fails because 2 < 2 is false. A blank line fails too, having no dash.
TEST(Captions, EveryLineHasTwoPartsSplitByADash) {
    std::ifstream in(AssetsDir() / "captions.txt");
    ASSERT_TRUE(in);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
        const auto dash = line.find('-');
        ASSERT_NE(dash, std::string::npos) << line;
        EXPECT_GT(dash, 0u) << line;
        EXPECT_LT(dash + 1, line.size()) << line;
    }
    // An empty file would skip the loop and pass without this.
    EXPECT_GE(lines, 5);
}
