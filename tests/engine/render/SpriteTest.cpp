// Sprite rectangles in bottom-up texture coordinates, pivots, and the atlas-entry rule.
#include "engine/render/Sprite.h"
#include "engine/log/Log.h"
#include "engine/platform/RenderDevice.h"
#include "engine/render/AtlasSprite.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/MediaTestFiles.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Engine::Rect;
using Engine::Vec2;

struct AtlasCase {
    const char *name;
    int imageHeight;
    int x, y, w, h;
    Rect rect;       // bottom-up rectangle as stored
    Rect sourceRows; // the image region actually copied, rows from the top
    Rect bounds;     // world units around the pivot
};

class AtlasRule : public ::testing::TestWithParam<AtlasCase> {};

TEST_P(AtlasRule, SelectsTheRegionAndStandsOnItsBottomCentre) {
    const AtlasCase &c = GetParam();
    auto texture = Engine::Texture::Create(128, c.imageHeight, {}, "sheet");
    Marrowbeat::SubTextureXml e;
    e.name = "frame0001";
    e.x = c.x;
    e.y = c.y;
    e.width = c.w;
    e.height = c.h;
    e.frameX = -7; // trim data changes nothing
    e.frameWidth = 999;
    auto s = Engine::SpriteFromAtlasEntry(texture, c.imageHeight, e);
    EXPECT_EQ(s->name, "frame0001");
    EXPECT_EQ(s->rect(), c.rect);
    EXPECT_EQ(s->pivot(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(s->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(s->sourceRectTopDown(), c.sourceRows);
    const Rect b = s->bounds();
    EXPECT_NEAR(b.x, c.bounds.x, 1e-6);
    EXPECT_NEAR(b.y, c.bounds.y, 1e-6);
    EXPECT_NEAR(b.width, c.bounds.width, 1e-6);
    EXPECT_NEAR(b.height, c.bounds.height, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AtlasRule,
    ::testing::Values(
        // Rows 80..100 bottom-up are the top 20 rows; the pivot is the centre of row 80.
        AtlasCase{"TopLeft10x20",
                  100,
                  0,
                  0,
                  10,
                  20,
                  {0, 100, 10, -20},
                  {0, 0, 10, 20},
                  {-0.05f, 0.0f, 0.1f, 0.2f}},
        AtlasCase{"Inside",
                  64,
                  30,
                  40,
                  8,
                  16,
                  {30, 24, 8, -16},
                  {30, 40, 8, 16},
                  {-0.04f, 0.0f, 0.08f, 0.16f}},
        AtlasCase{"BottomRow",
                  50,
                  5,
                  45,
                  6,
                  5,
                  {5, 5, 6, -5},
                  {5, 45, 6, 5},
                  {-0.03f, 0.0f, 0.06f, 0.05f}}),
    [](const ::testing::TestParamInfo<AtlasCase> &p) { return std::string(p.param.name); });

TEST(SpriteRect, PositiveHeightCountsRowsUpFromTheBottom) {
    auto texture = Engine::Texture::Create(64, 100, {}, "img");
    auto s = Engine::Sprite::Create(texture, Rect(0, 0, 64, 100), {0.0f, 0.0f});
    EXPECT_EQ(s->sourceRectTopDown(), Rect(0, 0, 64, 100));
    EXPECT_EQ(s->bounds(), Rect(0.0f, 0.0f, 0.64f, 1.0f));
    auto lower = Engine::Sprite::Create(texture, Rect(0, 0, 10, 30), {0.5f, 0.5f}, 10.0f);
    // The lowest 30 rows of the image are its last 30 rows from the top.
    EXPECT_EQ(lower->sourceRectTopDown(), Rect(0, 70, 10, 30));
    EXPECT_EQ(lower->bounds(), Rect(-0.5f, -1.5f, 1.0f, 3.0f));
}

TEST(SpriteRect, TexturePixelsAreReadBottomUp) {
    // Top row red, everything else blue.
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    for (int i = 0; i < 16; ++i) {
        px[i * 4 + (i < 4 ? 0 : 2)] = 255;
        px[i * 4 + 3] = 255;
    }
    auto t = Engine::Texture::Create(4, 4, px, "t");
    EXPECT_EQ(t->GetPixel(0, 3), Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(t->GetPixel(0, 0), Engine::Color(0, 0, 1, 1));
    EXPECT_EQ(t->GetPixel(9, 9), Engine::Color::clear());
}

TEST(TextureLoad, SharedLoadsDecodeOnceWhileHeld) {
    MbTest::MediaTempDir dir;
    MbTest::WritePng(dir.File("a.png"), 3, 2, [](int x, int) {
        return MbTest::Rgba{static_cast<uint8_t>(x * 100), 0, 0, 255};
    });
    auto a = Engine::Texture::LoadShared(dir.File("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 2);
    EXPECT_EQ(Engine::Texture::LoadShared(dir.File("a.png")), a);
    EXPECT_NE(Engine::Texture::Load(dir.File("a.png")), a) << "a plain load is a new texture";
    EXPECT_NEAR(a->GetPixel(2, 0).r, 200.0f / 255.0f, 1e-6);
}

// A retry: the song's scene lets go of its textures before the new one asks for them again.
// What both use is not decoded a second time; what only the first used goes once the second
// has loaded.
TEST(TextureLoad, KeptTexturesAreNotDecodedAgainOnARetry) {
    MbTest::MediaTempDir dir;
    for (const char *name : {"stage.png", "only-first.png"}) {
        MbTest::WritePng(dir.File(name), 4, 4, [](int, int) {
            return MbTest::Rgba{10, 20, 30, 255};
        });
    }
    Engine::Texture::BeginKeepingShared();
    const uint64_t before = Engine::ImageDecodeCount();
    std::weak_ptr<Engine::Texture> firstStage, firstOnly;
    {
        auto stage = Engine::Texture::LoadShared(dir.File("stage.png"));
        auto only = Engine::Texture::LoadShared(dir.File("only-first.png"));
        ASSERT_TRUE(stage && only);
        firstStage = stage;
        firstOnly = only;
    } // the first play's scene is gone
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 2);

    Engine::Texture::BeginKeepingShared(); // the retry loads
    auto stage = Engine::Texture::LoadShared(dir.File("stage.png"));
    EXPECT_EQ(stage, firstStage.lock());
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 2) << "the kept texture was decoded again";
    Engine::Texture::ReleasePreviouslyKept();
    EXPECT_TRUE(firstOnly.expired()) << "a texture only the first play used is still held";
    EXPECT_FALSE(firstStage.expired());

    // A third play of the same song still finds it.
    stage.reset();
    Engine::Texture::BeginKeepingShared();
    EXPECT_NE(Engine::Texture::LoadShared(dir.File("stage.png")), nullptr);
    Engine::Texture::ReleasePreviouslyKept();
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 2);
}

// A stage's images decoded ahead on worker threads: each file once (however often it is
// named), and LoadShared afterwards hands out those textures without decoding again.
TEST(TextureLoad, PreloadedTexturesAreTheSharedOnes) {
    MbTest::MediaTempDir dir;
    for (int i = 0; i < 5; ++i) {
        MbTest::WritePng(dir.File("p" + std::to_string(i) + ".png"), 8 + i, 4, [i](int x, int) {
            return MbTest::Rgba{static_cast<uint8_t>(40 * i), static_cast<uint8_t>(x), 0, 255};
        });
    }
    {
        std::ofstream broken(dir.File("broken.png"), std::ios::binary);
        broken << "\x89PNG not really";
    }
    auto alreadyShared = Engine::Texture::LoadShared(dir.File("p0.png"));
    ASSERT_NE(alreadyShared, nullptr);
    const uint64_t before = Engine::ImageDecodeCount();
    const std::vector<std::string> paths = {
        dir.File("p1.png"), dir.File("p0.png"), dir.File("p2.png"), dir.File("broken.png"),
        dir.File("p1.png"), dir.File("p3.png"), dir.File("p4.png"), dir.File("missing.png")};
    const auto held = Engine::Texture::PreloadShared(paths);
    ASSERT_EQ(held.size(), paths.size());
    // p1..p4 and the broken file; p0 was shared already, the missing file has no bytes.
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 5);
    EXPECT_EQ(held[1], alreadyShared);
    EXPECT_EQ(held[0], held[4]);
    EXPECT_EQ(held[3], nullptr);
    EXPECT_EQ(held[7], nullptr);
    for (int i : {0, 2, 5, 6}) {
        ASSERT_NE(held[i], nullptr) << paths[i];
        EXPECT_EQ(held[i]->name(), paths[i]);
        EXPECT_EQ(Engine::Texture::LoadShared(paths[i]), held[i]) << paths[i];
    }
    EXPECT_EQ(held[5]->width(), 11);
    EXPECT_NEAR(held[6]->GetPixel(3, 0).r, 160.0f / 255.0f, 1e-6);
    EXPECT_NEAR(held[6]->GetPixel(3, 0).g, 3.0f / 255.0f, 1e-6);
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 5) << "a preloaded texture was decoded again";
    // What did not decode is tried again (and reported) by the loader.
    EXPECT_EQ(Engine::Texture::LoadShared(dir.File("broken.png")), nullptr);
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 6);
}

// Decoding started in the background while a scene builds: the loads that follow wait for
// those decodes instead of decoding the files again.
TEST(TextureLoad, BackgroundPreloadsAreWaitedForNotDecodedAgain) {
    MbTest::MediaTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(dir.File("b" + std::to_string(i) + ".png"));
        MbTest::WritePng(paths.back(), 64, 16 + i, [i](int, int) {
            return MbTest::Rgba{static_cast<uint8_t>(50 * i), 7, 9, 255};
        });
    }
    Engine::Texture::BeginKeepingShared();
    const uint64_t before = Engine::ImageDecodeCount();
    Engine::Texture::PreloadSharedInBackground({paths[0], paths[1], paths[2], paths[0]});
    auto one = Engine::Texture::LoadShared(paths[1]);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->height(), 17);
    EXPECT_NEAR(one->GetPixel(0, 0).r, 50.0f / 255.0f, 1e-6);
    const auto all = Engine::Texture::PreloadShared(paths);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], one);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(all[i], nullptr);
        EXPECT_EQ(all[i]->height(), 16 + i);
    }
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 4) << "a file was decoded twice";

    Engine::Texture::StopKeepingShared();
}

TEST(TextureLoad, JpegDecodes) {
    auto t = Engine::Texture::Load(std::string(MB_TEST_DATA_DIR) + "/engine/red8.jpg");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 8);
    const Engine::Color c = t->GetPixel(4, 4);
    EXPECT_NEAR(c.r * 255, 200, 8);
    EXPECT_NEAR(c.g * 255, 30, 8);
    EXPECT_EQ(c.a, 1.0f);
}

TEST(TextureLoad, BadImagesGiveNothing) {
    EXPECT_EQ(Engine::Texture::Load("/nonexistent/sheet.png"), nullptr);
    EXPECT_EQ(Engine::Texture::LoadFromMemory({1, 2, 3, 4, 5}, "junk"), nullptr);
    EXPECT_EQ(Engine::Texture::LoadFromMemory({}, "empty"), nullptr);
}

} // namespace

// Once the renderer holds its copy, a texture read from a file lets its own pixels go and
// reads the file again when they are asked for; textures made in memory, or changed since
// they were read, keep theirs.
TEST(TextureLoad, AFilesTextureLetsItsPixelsGoOnceUploaded) {
    MbTest::MediaTempDir dir;
    MbTest::WritePng(dir.File("sheet.png"), 6, 4, [](int x, int) {
        return MbTest::Rgba{static_cast<uint8_t>(40 * x), 0, 0, 255};
    });
    ASSERT_TRUE(Engine::Platform::RenderDevice::EnsureRenderer(64, 64));
    auto file = Engine::Texture::Load(dir.File("sheet.png"));
    auto memory = Engine::Texture::Create(2, 2, std::vector<uint8_t>(16, 255));
    auto changed = Engine::Texture::Load(dir.File("sheet.png"));
    ASSERT_TRUE(file && memory && changed);
    changed->SetPixels(std::vector<uint8_t>(6 * 4 * 4, 7));
    for (const auto &t : {file, memory, changed})
        ASSERT_NE(t->deviceTexture(), Engine::Platform::kNoTexture);
    EXPECT_FALSE(file->holdsPixels());
    EXPECT_TRUE(memory->holdsPixels());
    EXPECT_TRUE(changed->holdsPixels());

    const uint64_t before = Engine::ImageDecodeCount();
    EXPECT_NEAR(file->GetPixel(3, 0).r, 120.0f / 255.0f, 1e-6);
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 1) << "read again from its file";
    EXPECT_EQ(file->pixels().size(), 6u * 4u * 4u);
    // Drawn again, it lets them go again; mirrored, it reads them once for the mirror.
    EXPECT_NE(file->deviceTexture(), Engine::Platform::kNoTexture);
    EXPECT_FALSE(file->holdsPixels());
    EXPECT_NE(file->mirroredDeviceTexture(), Engine::Platform::kNoTexture);
    EXPECT_FALSE(file->holdsPixels());
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 2);
    EXPECT_EQ(changed->GetPixel(0, 0).r, 7.0f / 255.0f);
}

TEST(TextureLoad, AFileGoneBeforeItsPixelsAreReadAgainGivesClearPixelsAndALogLine) {
    MbTest::MediaTempDir dir;
    MbTest::WritePng(dir.File("gone.png"), 3, 3, [](int, int) {
        return MbTest::Rgba{200, 10, 10, 255};
    });
    ASSERT_TRUE(Engine::Platform::RenderDevice::EnsureRenderer(64, 64));
    auto t = Engine::Texture::Load(dir.File("gone.png"));
    ASSERT_TRUE(t);
    ASSERT_NE(t->deviceTexture(), Engine::Platform::kNoTexture);
    std::filesystem::remove(dir.File("gone.png"));
    Engine::Log::Capture capture;
    EXPECT_EQ(t->GetPixel(1, 1), Engine::Color::clear());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "cannot be read again"));
}

// A scene build decoding its images on worker threads: each load hands out at once a texture
// of the header's size, the shared one from then on; its pixels are there when asked for and
// when the build ends. What LoadShared refused before it still refuses.
TEST(TextureLoad, ParallelDecodesHandOutTexturesAtOnceAndTheirPixelsByTheEnd) {
    MbTest::MediaTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(dir.File("d" + std::to_string(i) + ".png"));
        MbTest::WritePng(paths.back(), 40 + i, 8 + i, [i](int x, int y) {
            return MbTest::Rgba{static_cast<uint8_t>(30 * i), static_cast<uint8_t>(x),
                                static_cast<uint8_t>(y), 255};
        });
    }
    dir.WriteText("broken.png", "\x89PNG not really");
    const uint64_t before = Engine::ImageDecodeCount();
    std::vector<std::shared_ptr<Engine::Texture>> held;
    {
        Engine::Texture::ParallelDecodes decodes;
        for (const std::string &path : paths) {
            held.push_back(Engine::Texture::LoadShared(path));
            ASSERT_NE(held.back(), nullptr) << path;
        }
        EXPECT_EQ(held[3]->width(), 43);
        EXPECT_EQ(held[3]->height(), 11);
        EXPECT_EQ(Engine::Texture::LoadShared(paths[3]), held[3]);
        // Used during the build: it waits for its own pixels.
        EXPECT_NEAR(held[2]->GetPixel(5, 0).g, 5.0f / 255.0f, 1e-6);
        Engine::Log::Capture capture;
        EXPECT_EQ(Engine::Texture::LoadShared(dir.File("missing.png")), nullptr);
        EXPECT_EQ(Engine::Texture::LoadShared(dir.File("broken.png")), nullptr);
        EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "broken.png"));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(held[i]->name(), paths[i]);
        EXPECT_EQ(held[i]->pixels().size(), static_cast<size_t>((40 + i) * (8 + i) * 4));
        // Bottom row (y from the bottom 0) is the image's last row from the top.
        const Engine::Color c = held[i]->GetPixel(7, 0);
        EXPECT_NEAR(c.r, 30.0f * i / 255.0f, 1e-6) << paths[i];
        EXPECT_NEAR(c.g, 7.0f / 255.0f, 1e-6);
        EXPECT_NEAR(c.b, (7.0f + i) / 255.0f, 1e-6);
    }
    // Six decodes, and the broken file's one attempt by the plain loader.
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 7);
    EXPECT_EQ(Engine::Texture::LoadShared(paths[0]), held[0]);
}

// A file whose header reads well but whose image data is damaged: the texture handed out
// during the build stays transparent, and the log says which file did not decode.
TEST(TextureLoad, ParallelDecodesOfADamagedImageLeaveItClearWithALogLine) {
    MbTest::MediaTempDir dir;
    const std::string path = dir.File("damaged.png");
    MbTest::WritePng(path, 32, 32, [](int x, int y) {
        return MbTest::Rgba{static_cast<uint8_t>(x * 7 + y), 90, 10, 255};
    });
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t i = idat + 4; i < idat + 24 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    dir.WriteText("damaged.png", bytes);

    Engine::Log::Capture capture;
    std::shared_ptr<Engine::Texture> texture;
    {
        Engine::Texture::ParallelDecodes decodes;
        texture = Engine::Texture::LoadShared(path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), 32);
    }
    EXPECT_EQ(texture->GetPixel(3, 3), Engine::Color::clear());
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "damaged.png"));
}

// A scope that goes on at its end (the menu's title over hidden panels): the build is not held
// up, each texture has the right pixels at its first use, whenever that is, each file is
// decoded once, and the next scope (waiting at its end) finds the workers free.
TEST(TextureLoad, ParallelDecodesThatGoOnGiveEachTextureItsPixelsAtItsFirstUse) {
    MbTest::MediaTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(dir.File("g" + std::to_string(i) + ".png"));
        MbTest::WritePng(paths.back(), 48 + i, 6 + i, [i](int x, int) {
            return MbTest::Rgba{static_cast<uint8_t>(25 * i), static_cast<uint8_t>(x), 4, 255};
        });
    }
    const uint64_t before = Engine::ImageDecodeCount();
    std::vector<std::shared_ptr<Engine::Texture>> held;
    {
        Engine::Texture::ParallelDecodes decodes(Engine::Texture::ParallelDecodes::AtEnd::GoOn);
        for (int i = 0; i < 6; ++i)
            held.push_back(Engine::Texture::LoadShared(paths[i]));
    }
    // Drawn the other way round from the order the workers take them.
    ASSERT_TRUE(Engine::Platform::RenderDevice::EnsureRenderer(64, 64));
    for (int i = 5; i >= 0; --i) {
        ASSERT_NE(held[i], nullptr) << paths[i];
        EXPECT_EQ(held[i]->width(), 48 + i);
        EXPECT_NE(held[i]->deviceTexture(), Engine::Platform::kNoTexture) << paths[i];
    }
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 6) << "a file was decoded twice";
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(held[i]->GetPixel(9, 2).r, 25.0f * i / 255.0f, 1e-6) << paths[i];

    std::vector<std::shared_ptr<Engine::Texture>> next;
    {
        Engine::Texture::ParallelDecodes decodes;
        for (int i = 6; i < 8; ++i)
            next.push_back(Engine::Texture::LoadShared(paths[i]));
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(next[i], nullptr);
        EXPECT_TRUE(next[i]->holdsPixels()) << "a waiting scope's textures are filled at its end";
        EXPECT_NEAR(next[i]->GetPixel(9, 2).g, 9.0f / 255.0f, 1e-6);
    }
}

// Images that may never be shown (a stage's scenery under a mod stage): nothing decodes
// until a texture is used, then that one decodes, once, with its right pixels.
TEST(TextureLoad, ParallelDecodesWhenUsedDecodeOnlyWhatIsUsed) {
    MbTest::MediaTempDir dir;
    for (const char *name : {"shown.png", "hidden.png"}) {
        MbTest::WritePng(dir.File(name), 12, 6, [](int x, int) {
            return MbTest::Rgba{static_cast<uint8_t>(20 * x), 40, 60, 255};
        });
    }
    const uint64_t before = Engine::ImageDecodeCount();
    std::shared_ptr<Engine::Texture> shown, hidden;
    {
        Engine::Texture::ParallelDecodes decodes(Engine::Texture::ParallelDecodes::AtEnd::WhenUsed);
        shown = Engine::Texture::LoadShared(dir.File("shown.png"));
        hidden = Engine::Texture::LoadShared(dir.File("hidden.png"));
        ASSERT_TRUE(shown && hidden);
        EXPECT_EQ(hidden->width(), 12);
        EXPECT_EQ(hidden->height(), 6);
    }
    EXPECT_EQ(Engine::ImageDecodeCount(), before) << "an image decoded before it was used";
    EXPECT_NEAR(shown->GetPixel(5, 2).r, 100.0f / 255.0f, 1e-6);
    EXPECT_NEAR(shown->GetPixel(5, 2).b, 60.0f / 255.0f, 1e-6);
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 1);
    hidden.reset();
    EXPECT_EQ(Engine::ImageDecodeCount(), before + 1);
}
