// Decoding images off the main thread, and textures made of the decoded pixels.
#include "engine/render/ImageDecoder.h"
#include "engine/render/MediaTestFiles.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks that image files and byte buffers decode to RGBA pixels, that a failure comes back as an
// empty result with a message naming the image, and that decoded pixels can become a texture. The
// PNGs are written by the tests with colours worked out from each pixel's position, so a swapped
// row, column or file shows up as a wrong number.
TEST(ImageDecoder, DecodesFilesOnManyThreadsAtOnce) {
    MbTest::MediaTempDir dir;
    constexpr int kImages = 8;
    for (int i = 0; i < kImages; ++i) {
        MbTest::WritePng(dir.File(std::to_string(i) + ".png"), 10 + i, 3, [i](int x, int y) {
            return MbTest::Rgba{static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 50),
                                static_cast<uint8_t>(i), 255};
        });
    }
    // Both vectors get their full size before a thread starts, and each worker writes only to its
    // own index, so the workers need no lock.
    std::vector<std::optional<Engine::ImagePixels>> decoded(kImages);
    std::vector<std::string> errors(kImages);
    std::vector<std::thread> workers;
    for (int i = 0; i < kImages; ++i) {
        // The index is captured by value because the loop changes it while workers run. The rest
        // is captured by reference, which holds because the threads are joined before those
        // objects go away.
        workers.emplace_back([&, i] {
            decoded[i] = Engine::DecodeImageFile(dir.File(std::to_string(i) + ".png"), &errors[i]);
        });
    }
    for (auto &w : workers)
        w.join();
    for (int i = 0; i < kImages; ++i) {
        ASSERT_TRUE(decoded[i].has_value()) << errors[i];
        const Engine::ImagePixels &p = *decoded[i];
        EXPECT_EQ(p.width, 10 + i);
        EXPECT_EQ(p.height, 3);
        // This stops the test on a short buffer, which the indexing below would read past.
        ASSERT_EQ(p.rgba.size(), static_cast<size_t>(p.width) * 3 * 4);
        // Row 2 (from the top), column 4: (40, 100, i).
        const size_t at = (2 * static_cast<size_t>(p.width) + 4) * 4;
        // For image 2, 12 pixels wide, the index is (2 * 12 + 4) * 4 = 112.
        EXPECT_EQ(p.rgba[at], 40);
        EXPECT_EQ(p.rgba[at + 1], 100);
        EXPECT_EQ(p.rgba[at + 2], i);
    }
}

TEST(ImageDecoder, FailuresNameTheImage) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"junk", {1, 2, 3, 4, 5}},
        {"empty", {}},
        // A PNG signature with nothing after it.
        {"cut", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_FALSE(Engine::DecodeImageBytes(c.bytes, c.what, &error)) << c.what;
        EXPECT_NE(error.find(std::string("Cannot decode image ") + c.what), std::string::npos)
            << error;
    }
    std::string error;
    EXPECT_FALSE(Engine::DecodeImageFile("/nonexistent/cover.png", &error));
    EXPECT_NE(error.find("/nonexistent/cover.png"), std::string::npos) << error;
    // The message is optional: a null pointer still gives an empty result.
    EXPECT_FALSE(Engine::DecodeImageFile("/nonexistent/cover.png", nullptr));
}

TEST(ImageDecoder, TexturesComeFromDecodedPixels) {
    MbTest::MediaTempDir dir;
    MbTest::WritePng(dir.File("cover.png"), 4, 2, [](int x, int) {
        return MbTest::Rgba{static_cast<uint8_t>(x * 60), 0, 0, 255};
    });
    auto pixels = Engine::DecodeImageFile(dir.File("cover.png"), nullptr);
    ASSERT_TRUE(pixels);
    auto texture = Engine::Texture::FromPixels(std::move(*pixels), "cover");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->name(), "cover");
    // Column 3 was written as 3 * 60 = 180.
    EXPECT_NEAR(texture->GetPixel(3, 0).r, 180.0f / 255.0f, 1e-6);
    EXPECT_EQ(Engine::Texture::FromPixels(Engine::ImagePixels{}, "none"), nullptr);
}

} // namespace
