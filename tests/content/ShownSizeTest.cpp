// Pictures are made no larger than the song camera shows them: every texel of a stage piece
// and of a singer's sheet covers at least one pixel of the 720-pixel-high design screen.
#include "content/ContentAssets.h"

#include "engine/anim/AnimatorController.h"
#include "formats/JsonDocument.h"

#include <gtest/gtest.h>

#include <set>

using namespace MbContentTest;

namespace {

// The song camera's orthographic half height (it never zooms): 10 world units fill the
// 720 pixels of the design screen.
constexpr double kCameraHalfHeight = 5.0;
constexpr double kShownPixelsPerUnit = 720.0 / (2 * kCameraHalfHeight);
// A size rounded to whole pixels may be up to half a pixel over.
constexpr double kRounding = 1.005;

class StageShownSize : public ::testing::TestWithParam<Week> {};

TEST_P(StageShownSize, PiecesAndSingerSheetsAreNoDenserThanTheScreen) {
    const auto folder = AssetsDir() / "stages" / GetParam().scene;
    const auto stage = Marrowbeat::JsonDocument::Load((folder / "stage.json").string());
    const auto root = stage.root();
    for (const auto &piece : root["levelObjects"].Items()) {
        const std::string name = piece["name"].RequireString();
        // Images are drawn at 100 texels a unit times the piece's scale.
        for (const char *axis : {"x", "y"}) {
            const double scale = piece["_scale"][axis].RequireDouble();
            EXPECT_LE(100.0 / (scale * kShownPixelsPerUnit), kRounding)
                << name << ": " << axis << " scale " << scale;
        }
    }
    std::set<std::string> characters;
    for (const char *key : {"bf", "gf", "enemy"})
        characters.insert(root[key].RequireString());
    for (const auto &entry : root["characters"].Items())
        characters.insert(entry["path"].RequireString());
    for (const auto &extra : root["extraSingers"].Items())
        characters.insert(extra["character"].RequireString());
    for (const std::string &character : characters) {
        const auto controller = Engine::AnimatorController::Load(
            (AssetsDir() / character / "controller.json").string());
        ASSERT_NE(controller, nullptr) << character;
        ASSERT_FALSE(controller->clips.empty()) << character;
        for (const auto &clip : controller->clips) {
            ASSERT_FALSE(clip->frames.empty()) << character << " " << clip->name;
            for (const auto &frame : clip->frames) {
                // Singers stand unscaled: a texel is 1 / pixelsPerUnit of a unit.
                EXPECT_LE(frame->pixelsPerUnit() / kShownPixelsPerUnit, kRounding)
                    << character << " " << frame->name;
                // And no smaller either: a sheet shown larger than it is painted is blurred.
                EXPECT_GE(frame->pixelsPerUnit() * kRounding, kShownPixelsPerUnit)
                    << character << " " << frame->name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Weeks, StageShownSize, ::testing::ValuesIn(LoadWeeks()),
                         [](const ::testing::TestParamInfo<Week> &p) { return p.param.scene; });

} // namespace
