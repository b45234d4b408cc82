// The render device's kept copies of animation frames drawn scaled: made on a frame's first
// draw while the sprite's scale holds, found again when the loop comes back, kept within
// their budget, dropped with their texture, and drawing exactly what a draw straight draws.
#include "engine/platform/RenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace Engine::Platform;

namespace {

constexpr int kFrame = 16;   // each frame of the sheet is 16 x 16
constexpr int kFrames = 4;   // side by side
constexpr float kDrawn = 21; // drawn at 1.3x, rounded

// A sheet of four frames, each a soft-edged blob with its own colour, `shade` changing them
// all (new pixels for the same texture).
std::vector<uint8_t> Sheet(int shade) {
    std::vector<uint8_t> px(static_cast<size_t>(kFrame * kFrames) * kFrame * 4);
    for (int y = 0; y < kFrame; ++y) {
        for (int x = 0; x < kFrame * kFrames; ++x) {
            uint8_t *p = &px[(static_cast<size_t>(y) * kFrame * kFrames + x) * 4];
            const int f = x / kFrame, fx = x % kFrame;
            p[0] = static_cast<uint8_t>(60 * f + shade);
            p[1] = static_cast<uint8_t>(fx * 15);
            p[2] = static_cast<uint8_t>(y * 15 + shade);
            const int edge = std::min({fx, y, kFrame - 1 - fx, kFrame - 1 - y});
            p[3] = edge < 2 ? 0 : (edge < 4 ? static_cast<uint8_t>(edge * 60) : 255);
        }
    }
    return px;
}

class KeptCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RenderDevice::EnsureRenderer(96, 64));
        const RenderDevice::ResampleStats s = RenderDevice::resampleStats();
        budget = s.budget;
        animationBudget = s.animationBudget;
        std::string error;
        const std::vector<uint8_t> px = Sheet(0);
        sheet = RenderDevice::CreateTexture(kFrame * kFrames, kFrame, px.data(), error);
        ASSERT_NE(sheet, kNoTexture) << error;
    }
    void TearDown() override {
        RenderDevice::SetResampleBudget(budget, animationBudget);
        RenderDevice::Detach();
    }

    // One frame of the game: the animation shows frame `shown` of its loop on two sprites,
    // one of them mirrored, at `size` pixels; what was drawn comes back.
    std::vector<uint8_t> DrawFrame(int shown, float size = kDrawn) {
        RenderDevice::Clear(DrawColor{30, 80, 50, 255});
        const float sx = static_cast<float>((shown % kFrames) * kFrame);
        EXPECT_TRUE(RenderDevice::DrawRectangle(sheet, {sx, 0, kFrame, kFrame},
                                                {3.5f, 5.0f, size, size}, false, false, {}));
        EXPECT_TRUE(RenderDevice::DrawRectangle(sheet, {sx, 0, kFrame, kFrame},
                                                {40.0f, 20.25f, size, size}, true, false,
                                                DrawColor{255, 200, 120, 180}));
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(RenderDevice::ReadPixels(w, h, rgba, error)) << error;
        return rgba;
    }

    // The same frames with nothing kept: every draw resampled straight onto the canvas.
    std::vector<std::vector<uint8_t>> DrawnStraight(int count) {
        const RenderDevice::ResampleStats s = RenderDevice::resampleStats();
        RenderDevice::SetResampleBudget(0, 0);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(DrawFrame(i));
        RenderDevice::SetResampleBudget(s.budget, s.animationBudget);
        return frames;
    }

    size_t budget = 0, animationBudget = 0;
    TextureId sheet = kNoTexture;
};

TEST_F(KeptCopiesTest, AnimationFramesAreKeptFromTheirFirstDrawAndDrawTheSamePixels) {
    const std::vector<std::vector<uint8_t>> straight = DrawnStraight(16);
    std::vector<std::vector<uint8_t>> kept;
    RenderDevice::ResampleStats before = RenderDevice::resampleStats();
    for (int i = 0; i < 16; ++i) {
        kept.push_back(DrawFrame(i));
        const RenderDevice::ResampleStats now = RenderDevice::resampleStats();
        // The frames of the first loop are drawn straight until the scale has held a few
        // frames; from then every frame is kept at its first draw (one copy for each frame and
        // mirroring) and found again a loop later.
        if (i == 11) {
            EXPECT_EQ(now.animationEntries, static_cast<size_t>(kFrames * 2));
            EXPECT_EQ(now.misses - before.misses, static_cast<uint64_t>(kFrames * 2));
            before = now;
        }
        if (i > 11) {
            EXPECT_EQ(now.misses, before.misses) << "frame " << i << " made again";
            EXPECT_EQ(now.hits - before.hits, static_cast<uint64_t>(2 * (i - 11)));
        }
    }
    EXPECT_LE(RenderDevice::resampleStats().animationBytes, animationBudget);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kept[static_cast<size_t>(i)], straight[static_cast<size_t>(i)]) << "frame " << i;
}

TEST_F(KeptCopiesTest, ALoopLargerThanTheBudgetKeepsTheFramesItHasAndDrawsTheRestStraight) {
    const std::vector<std::vector<uint8_t>> straight = DrawnStraight(24);
    // Room for about three of the eight copies.
    RenderDevice::SetResampleBudget(budget, static_cast<size_t>(kDrawn * kDrawn * 4 * 3.5));
    const size_t small = RenderDevice::resampleStats().animationBudget;
    RenderDevice::ResampleStats lastLoop{};
    for (int i = 0; i < 24; ++i) {
        if (i == 16)
            lastLoop = RenderDevice::resampleStats();
        EXPECT_EQ(DrawFrame(i), straight[static_cast<size_t>(i)]) << "frame " << i;
        const RenderDevice::ResampleStats now = RenderDevice::resampleStats();
        EXPECT_LE(now.animationBytes, small);
        EXPECT_LE(now.animationEntries, 3u);
    }
    // The copies it holds are found every loop, and none is made again (a copy pushing out
    // the one the loop comes to next would find nothing and make a copy every draw).
    const RenderDevice::ResampleStats now = RenderDevice::resampleStats();
    EXPECT_GE(now.animationEntries, 2u);
    EXPECT_GE(now.hits - lastLoop.hits, 2 * now.animationEntries);
    EXPECT_EQ(now.misses, lastLoop.misses);
}

TEST_F(KeptCopiesTest, WhatLooksTheSameForAWhileMovesToTheScenery) {
    // One frame held: kept as an animation frame first, then as scenery.
    for (int i = 0; i < 3; ++i)
        DrawFrame(0);
    EXPECT_EQ(RenderDevice::resampleStats().animationEntries, 2u);
    for (int i = 0; i < 12; ++i)
        DrawFrame(0);
    const RenderDevice::ResampleStats s = RenderDevice::resampleStats();
    EXPECT_EQ(s.animationEntries, 0u);
    EXPECT_EQ(s.entries, 2u);
    EXPECT_EQ(DrawFrame(0), DrawnStraight(1)[0]);
}

TEST_F(KeptCopiesTest, NewPixelsOrADestroyedTextureDropTheCopies) {
    for (int i = 0; i < 12; ++i)
        DrawFrame(i);
    ASSERT_EQ(RenderDevice::resampleStats().animationEntries, static_cast<size_t>(kFrames * 2));
    const std::vector<uint8_t> shaded = Sheet(40);
    ASSERT_TRUE(RenderDevice::UpdateTexture(sheet, shaded.data()));
    EXPECT_EQ(RenderDevice::resampleStats().animationEntries, 0u);
    EXPECT_EQ(RenderDevice::resampleStats().animationBytes, 0u);
    // What is drawn now shows the new pixels, kept or not.
    std::vector<std::vector<uint8_t>> kept;
    for (int i = 0; i < 12; ++i)
        kept.push_back(DrawFrame(i));
    EXPECT_GT(RenderDevice::resampleStats().animationEntries, 0u);
    const std::vector<std::vector<uint8_t>> straight = DrawnStraight(12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kept[static_cast<size_t>(i)], straight[static_cast<size_t>(i)]) << "frame " << i;

    RenderDevice::DestroyTexture(sheet);
    EXPECT_EQ(RenderDevice::resampleStats().animationEntries, 0u);
    EXPECT_EQ(RenderDevice::resampleStats().animationBytes, 0u);
}

TEST_F(KeptCopiesTest, ASpriteZoomingIsDrawnStraightAndKeepsNothing) {
    for (int i = 0; i < 20; ++i)
        DrawFrame(0, 18.0f + static_cast<float>(i));
    EXPECT_EQ(RenderDevice::resampleStats().animationEntries, 0u);
    // Once the zoom stops, the frames at the size it stopped at are kept.
    for (int i = 0; i < 12; ++i)
        DrawFrame(i, 37.0f);
    EXPECT_EQ(RenderDevice::resampleStats().animationEntries, static_cast<size_t>(kFrames * 2));
}

} // namespace
