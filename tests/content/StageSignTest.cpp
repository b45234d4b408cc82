// The Tavin stage's sign sits where nothing of the HUD covers it: below the time bar and
// "BOT PLAY" at the top of the screen.
#include "content/ContentAssets.h"
#include "engine/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(StageSign, TheTavinSignIsBelowTheTimeBar) {
    const auto folder = MbContentTest::AssetsDir() / "stages" / "week10tavin";
    std::string error;
    const auto image = Engine::DecodeImageFile((folder / "Void_Front.png").string(), &error);
    ASSERT_TRUE(image) << error;
    // The sign's gold letters: the topmost row that has any.
    int top = -1;
    for (int y = 0; y < image->height && top < 0; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const uint8_t *p = &image->rgba[static_cast<size_t>((y * image->width + x) * 4)];
            if (p[3] == 255 && std::abs(p[0] - 242) < 6 && std::abs(p[1] - 204) < 6 &&
                std::abs(p[2] - 77) < 6) {
                top = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0) << "no sign on the stage";
    // The piece is drawn at scale 2 (100 image pixels a unit) from y -5; the song camera
    // (10 units tall on 720 screen pixels) looks at y 0.3 on this stage.
    const double worldTop = -5.0 + (image->height - top) * 2.0 / 100.0;
    const double screenTop = 360.0 - (worldTop - 0.3) * 72.0;
    // The time bar's lower edge: 104 + 10 screen pixels below the top of the screen.
    EXPECT_GT(screenTop, 114.0) << "the sign starts at screen row " << screenTop;
}

} // namespace
