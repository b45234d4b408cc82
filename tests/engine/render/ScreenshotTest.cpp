// A test scene drawn headless and read back: sorting, flips, the atlas rule, UI on top.
#include "engine/render/Screenshot.h"
#include "common/EngineFixture.h"
#include "engine/app/Application.h"
#include "engine/app/RenderSystem.h"
#include "engine/render/AtlasSprite.h"
#include "engine/render/Camera.h"
#include "engine/render/MediaTestFiles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

using Engine::Color;
using MbTest::Rgba;

// Builds small scenes, renders one frame and compares chosen pixels with colours worked out by
// hand. Put adds sprites in front of the camera made in SetUp, Draw steps the engine and captures
// the frame, and ExpectColor checks a point in it. The points rest on a 1280x720 frame where 100
// pixels make one world unit and world (0, 0) lies at screen (640, 360), with screen y growing
// downwards. So world (-2, 0) is screen (440, 360).
std::shared_ptr<Engine::Texture> Solid(int w, int h, Rgba c) {
    return Engine::Texture::Create(w, h, MbTest::MakePixels(w, h, [c](int, int) { return c; }));
}

class ScreenshotTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto &cam = Engine::CreateObject("Main Camera");
        cam.tag = "MainCamera";
        // Black makes an uncovered pixel read as {0, 0, 0}, which the checks for empty places rely
        // on.
        cam.AddComponent<Engine::Camera>().backgroundColor = Color::black();
    }

    // Sprites with equal order are told apart by creation, so the order of Put calls is part of a
    // test's setup. The returned renderer lets a test flip, tint, turn or disable the sprite
    // before Draw.
    Engine::SpriteRenderer &Put(std::shared_ptr<Engine::Sprite> sprite, Engine::Vec3 at,
                                int order = 0) {
        auto &go = Engine::CreateObject("sprite");
        go.transform().localPosition = at;
        auto &r = go.AddComponent<Engine::SpriteRenderer>();
        r.sprite = std::move(sprite);
        r.sortingOrder = order;
        return r;
    }

    Engine::CapturedFrame Draw() {
        // The request has to come before Step, since it applies to the frame that Step runs.
        Engine::Application::ForceRenderThisFrame();
        Step(1);
        auto frame = Engine::Screenshot::Capture();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed
        // capture is recorded here and an empty frame handed back.
        EXPECT_TRUE(frame.has_value());
        return frame.value_or(Engine::CapturedFrame{});
    }

    static void ExpectColor(const Engine::CapturedFrame &f, int x, int y, Rgba want,
                            const char *what) {
        const Color c = f.At(x, y);
        // Channels are compared on the 0 to 255 scale with a margin of 3, which absorbs rounding
        // such as 127.5 against 128. Alpha is not compared.
        EXPECT_NEAR(c.r * 255, want.r, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(c.g * 255, want.g, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(c.b * 255, want.b, 3) << what << " at " << x << "," << y;
    }
};

TEST_F(ScreenshotTest, SpritesSortByOrderThenCreation) {
    const Rgba red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    // 100x100 pixels = 1x1 units, centred on their position.
    Put(Engine::Sprite::FromTexture(Solid(100, 100, blue)), {-1.5f, 0, 0}, 1);
    // Exactly behind the blue sprite, both covering x 440 to 540. It was made later, so blue at x
    // = 500 shows that sortingOrder outranks creation.
    Put(Engine::Sprite::FromTexture(Solid(100, 100, green)), {-1.5f, 0, 0}, 0);
    Put(Engine::Sprite::FromTexture(Solid(100, 100, red)), {-2.0f, 0, 0}, 0);
    // Covers x 690 to 790, while the red one after it covers 710 to 810. At x = 700 there is green
    // alone, and from 710 to 790 the two overlap.
    auto &later = Put(Engine::Sprite::FromTexture(Solid(100, 100, green)), {1.0f, 0, 0}, 0);
    Put(Engine::Sprite::FromTexture(Solid(100, 100, red)), {1.2f, 0, 0}, 0);
    const auto f = Draw();
    ASSERT_EQ(f.width, 1280);
    ASSERT_EQ(f.height, 720);
    ExpectColor(f, 400, 360, red, "red alone");
    ExpectColor(f, 500, 360, blue, "higher order in front though made first");
    ExpectColor(f, 760, 360, red, "same order: made later in front");
    ExpectColor(f, 750, 400, red, "overlap, lower part");
    ExpectColor(f, 700, 360, green, "left part of the earlier sprite");
    ExpectColor(f, 640, 100, {0, 0, 0}, "background");
    // Counts the fully hidden green sprite too: five were put, five are reported.
    EXPECT_EQ(Engine::RenderSystem::lastFrameStats().sprites, 5);
    later.SetEnabled(false);
    const auto g = Draw();
    ExpectColor(g, 700, 360, {0, 0, 0}, "a disabled renderer is not drawn");
}

TEST_F(ScreenshotTest, AtlasFrameShowsTheTopRowsAndStandsOnItsPivot) {
    // Top 20 rows red, the rest blue, 100 pixels high.
    auto sheet = Engine::Texture::Create(40, 100, MbTest::MakePixels(40, 100, [](int, int y) {
                                             return y < 20 ? Rgba{255, 0, 0} : Rgba{0, 0, 255};
                                         }));
    Marrowbeat::SubTextureXml e;
    e.x = 0;
    e.y = 0;
    e.width = 10;
    e.height = 20;
    // The pivot is the frame's bottom centre, so the 10x20 frame covers x 835 to 845 and y 340 to
    // 360. Blue at a point inside would mean that the wrong rows of the sheet were picked.
    Put(Engine::SpriteFromAtlasEntry(sheet, 100, e), {2.0f, 0.0f, 0.0f});
    const auto f = Draw();
    // World (2, 0) is screen (840, 360): the frame is above it, 10 wide and 20 high.
    ExpectColor(f, 840, 350, {255, 0, 0}, "inside the frame");
    ExpectColor(f, 836, 341, {255, 0, 0}, "top-left part");
    ExpectColor(f, 840, 365, {0, 0, 0}, "below the pivot");
    ExpectColor(f, 840, 335, {0, 0, 0}, "above the frame");
    ExpectColor(f, 850, 350, {0, 0, 0}, "right of the frame");
}

TEST_F(ScreenshotTest, FlipTintAndParentScale) {
    // Left half yellow, right half cyan.
    auto tex = Engine::Texture::Create(100, 100, MbTest::MakePixels(100, 100, [](int x, int) {
                                           return x < 50 ? Rgba{255, 255, 0} : Rgba{0, 255, 255};
                                       }));
    auto &plain = Put(Engine::Sprite::FromTexture(tex), {-3.0f, 0, 0});
    (void)plain;
    auto &flipped = Put(Engine::Sprite::FromTexture(tex), {0.0f, 0, 0});
    flipped.flipX = true;
    // The tint multiplies each channel: cyan (0, 255, 255) becomes (0, 128, 255) and yellow (255,
    // 255, 0) becomes (255, 128, 0).
    flipped.color = Color(1.0f, 0.5f, 1.0f, 1.0f);
    auto &parent = Engine::CreateObject("parent");
    parent.transform().localPosition = {3.0f, 0, 0};
    parent.transform().localScale = {2.0f, 2.0f, 1.0f};
    // The child keeps its own position and scale, so what moves and enlarges it comes from the
    // parent.
    auto &child = Engine::CreateObject("child", &parent.transform());
    child.AddComponent<Engine::SpriteRenderer>().sprite = Engine::Sprite::FromTexture(tex);
    const auto f = Draw();
    ExpectColor(f, 320, 360, {255, 255, 0}, "plain left half");
    ExpectColor(f, 360, 360, {0, 255, 255}, "plain right half");
    ExpectColor(f, 620, 360, {0, 128, 255}, "flipped: cyan on the left, tinted");
    ExpectColor(f, 660, 360, {255, 128, 0}, "flipped: yellow on the right, tinted");
    // At double size the sprite covers x 840 to 1040, so 850 and 1030 lie 10 pixels inside its
    // edges. Unscaled it would cover 890 to 990 and both points would be black.
    ExpectColor(f, 940 - 90, 360, {255, 255, 0}, "scaled by its parent: 200 pixels wide");
    ExpectColor(f, 940 + 90, 360, {0, 255, 255}, "scaled by its parent, right side");
}

TEST_F(ScreenshotTest, TurnedSpritesAreDrawnTurned) {
    // 200x20 bar turned a quarter turn stands 200 high and 20 wide.
    auto &bar = Put(Engine::Sprite::FromTexture(Solid(200, 20, {255, 0, 255})), {0, 0, 0});
    bar.transform().localEulerZ = 90.0f;
    const auto f = Draw();
    // The standing bar covers x 630 to 650 and y 260 to 460, so both end points are 20 pixels
    // inside. Lying flat it would reach from 540 to 740 and cover x = 700.
    ExpectColor(f, 640, 280, {255, 0, 255}, "upper end");
    ExpectColor(f, 640, 440, {255, 0, 255}, "lower end");
    ExpectColor(f, 700, 360, {0, 0, 0}, "where the unturned bar would be");
}

TEST_F(ScreenshotTest, AnEighthTurnLeansTheRightEndUp) {
    // Left half red, right half green; turned 45 degrees counter-clockwise in the world.
    auto tex = Engine::Texture::Create(200, 20, MbTest::MakePixels(200, 20, [](int x, int) {
                                           return x < 100 ? Rgba{255, 0, 0} : Rgba{0, 255, 0};
                                       }));
    auto &bar = Put(Engine::Sprite::FromTexture(tex), {0, 0, 0});
    bar.transform().localEulerZ = 45.0f;
    auto &mirrored = Put(Engine::Sprite::FromTexture(tex), {-4, 0, 0});
    mirrored.transform().localEulerZ = 45.0f;
    // The flip happens in the sprite's own axes, before the turn: the bar leans the same way and
    // its colours swap ends. Flipping after the turn would lean it the other way and leave both
    // checked points black.
    mirrored.flipX = true;
    const auto f = Draw();
    // Up in the world is a smaller screen y, hence 360 - 50. The point is about 71 pixels from the
    // centre along a half-bar of 100.
    ExpectColor(f, 640 + 50, 360 - 50, {0, 255, 0}, "right end, up and right");
    ExpectColor(f, 640 - 50, 360 + 50, {255, 0, 0}, "left end, down and left");
    ExpectColor(f, 640 + 50, 360 + 50, {0, 0, 0}, "nothing down and right");
    ExpectColor(f, 240 + 50, 360 - 50, {255, 0, 0}, "mirrored: red goes up and right");
    ExpectColor(f, 240 - 50, 360 + 50, {0, 255, 0}, "mirrored: green down and left");
}

TEST_F(ScreenshotTest, CanvasDrawsOverTheWorldWithFillAndText) {
    // Covers the whole frame in blue, so a pixel the canvas leaves alone has no red in it. The
    // counts below depend on that.
    Put(Engine::Sprite::FromTexture(Solid(1280, 720, {0, 0, 255})), {0, 0, 0});
    auto &canvasObject = Engine::CreateObject("Canvas");
    canvasObject.AddComponent<Engine::Canvas>();
    auto &bar = Engine::CreateObject("bar", &canvasObject.transform());
    auto &rt = bar.AddComponent<Engine::RectTransform>();
    // Anchors and pivot at the lower left corner put the bar at x 0 to 200 and y 620 to 720 on
    // screen. Half filled, it is yellow up to x = 100.
    rt.anchorMin = rt.anchorMax = {0.0f, 0.0f};
    rt.pivot = {0.0f, 0.0f};
    rt.sizeDelta = {200.0f, 100.0f};
    auto &img = bar.AddComponent<Engine::Image>();
    img.color = Color(1, 1, 0, 1);
    img.type = Engine::Image::Type::Filled;
    img.fillAmount = 0.5f;

    auto &label = Engine::CreateObject("label", &canvasObject.transform());
    auto &lr = label.AddComponent<Engine::RectTransform>();
    // Hung from the middle of the top edge, the 600x100 label covers x 340 to 940 and y 0 to 100,
    // the area scanned below.
    lr.anchorMin = lr.anchorMax = {0.5f, 1.0f};
    lr.pivot = {0.5f, 1.0f};
    lr.sizeDelta = {600.0f, 100.0f};
    auto &text = label.AddComponent<Engine::Text>();
    text.text = "Marrowbeat";
    text.fontSize = 48;
    text.color = Color(1, 1, 1, 1);
    text.alignment = Engine::TextAnchor::MiddleCenter;

    const auto f = Draw();
    ExpectColor(f, 50, 700, {255, 255, 0}, "filled half of the bar");
    ExpectColor(f, 150, 700, {0, 0, 255}, "unfilled half shows the world");
    int bright = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 340; x < 940; ++x) {
            const Color c = f.At(x, y);
            // Needs both red and green, which the blue world lacks, so this counts pixels of the
            // white letters.
            if (c.r > 0.8f && c.g > 0.8f)
                ++bright;
        }
    }
    EXPECT_GT(bright, 500) << "the text's letters are drawn";
    int outside = 0;
    for (int y = 120; y < 300; ++y) {
        for (int x = 340; x < 940; ++x)
            outside += f.At(x, y).r > 0.5f ? 1 : 0;
    }
    // No letter may spill into the rows below the label; rows 100 to 119 are not looked at.
    EXPECT_EQ(outside, 0);
}

TEST_F(ScreenshotTest, SavedPngReadsBackWithTheSamePixels) {
    Put(Engine::Sprite::FromTexture(Solid(100, 100, {10, 200, 30})), {0, 0, 0});
    Draw();
    MbTest::MediaTempDir dir;
    ASSERT_TRUE(Engine::Screenshot::Save(dir.File("shot.png")));
    auto back = Engine::Texture::Load(dir.File("shot.png"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 1280);
    // GetPixel counts rows from the bottom, unlike CapturedFrame::At. The sprite spans 100 pixels
    // around the centre, so row 360 falls inside it either way.
    const Color c = back->GetPixel(640, 360);
    EXPECT_NEAR(c.g * 255, 200, 1);
    EXPECT_NEAR(c.r * 255, 10, 1);
    EXPECT_FALSE(Engine::Screenshot::Save("/nonexistent-folder/x/shot.png"));
}

} // namespace
