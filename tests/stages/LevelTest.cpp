/*
 * Checks how a stage's JSON text becomes a Level and how ToJson writes it back. Some cases read
 * hand-written text and look at the fields, others build a Level in code and compare the exact
 * output or send it through both directions. Bad input has to end in a FormatError whose message
 * points at the file, the key or the reason. No engine is started, since reading and writing work
 * on strings alone.
 */
#include "stages/Level.h"

#include "formats/FormatError.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

TEST(LevelTest, MissingKeysKeepDefaults) {
    const Level level = Level::FromJson(R"({"levelObjects":[{"imageName":"sky.png"}]})");
    EXPECT_EQ(level.levelName, "Sus Stage");
    EXPECT_EQ(level.stagePath, "");
    ASSERT_EQ(level.levelObjects.size(), 1u);
    const ExportableLevelObject &piece = level.levelObjects[0];
    EXPECT_EQ(piece.imageName, "sky.png");
    EXPECT_EQ(piece._scale.x, 0.0f); // a missing scale leaves the piece invisible
    EXPECT_EQ(piece._scale.y, 0.0f);
    EXPECT_EQ(piece.layer, 0);
    EXPECT_EQ(piece.defID, 0);
    EXPECT_FALSE(piece.hasAnimation);
    EXPECT_EQ(level.bfCamPos.x, 0.0f);
}

// The largest 32-bit float is about 3.4e38, so -1.2e64 is valid JSON and fits a double but not the
// field. The file name passed as second argument must show up in the message.
TEST(LevelTest, ANumberNoFloatCanHoldIsRefusedWithItsKey) {
    // Once it became an infinity that the writer saved as null and the next read as 0.
    try {
        Level::FromJson(R"({"bfPos":{"x":-1.2e64,"y":0}})", "Stages/wide/stage.json");
        FAIL() << "accepted";
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find("Stages/wide/stage.json"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("32-bit float"), std::string::npos) << e.what();
    }
}

// The check compares text, because -0.0f == 0.0f is true and a comparison of floats could not tell
// the two apart. Both spellings, -0.0 and -0, must come out as a plain 0.
TEST(LevelTest, NegativeZeroIsWrittenSoItReadsBackTheSame) {
    const Level level = Level::FromJson(R"({"bfCamPos":{"x":-0.0,"y":-0}})");
    const std::string saved = level.ToJson();
    EXPECT_EQ(Level::FromJson(saved).ToJson(), saved);
    EXPECT_NE(saved.find(R"("bfCamPos":{"x":0,"y":0})"), std::string::npos) << saved;
}

TEST(LevelTest, NoLevelObjectsKeyGivesNoPieces) {
    const Level level = Level::FromJson(R"({"bfCamPos":{"x":1.5,"y":-2}})");
    EXPECT_TRUE(level.levelObjects.empty());
    EXPECT_EQ(level.bfCamPos.x, 1.5f);
    EXPECT_EQ(level.bfCamPos.y, -2.0f);
}

// The keys z, rotation and future match no field and are skipped, even where the value is a nested
// array. Writing y before x shows that values are matched by key, not by position.
TEST(LevelTest, AnyKeyOrderAndUnknownKeys) {
    const Level level = Level::FromJson(R"( {
        "bfPos": {"y": 3, "x": 4, "z": 9},
        "future": [1, 2, {"a": null}],
        "levelObjects": [ {"hasAnimation": true, "defID": 2, "layer": -3,
                           "_scale": {"y": 0.5, "x": 2}, "_position": {"x": -1, "y": 7.25},
                           "rotation": 45, "imageName": "crowd.png"} ],
        "levelName": "Dock"
    } )");
    EXPECT_EQ(level.levelName, "Dock");
    EXPECT_EQ(level.bfPos.x, 4.0f);
    EXPECT_EQ(level.bfPos.y, 3.0f);
    ASSERT_EQ(level.levelObjects.size(), 1u);
    const ExportableLevelObject &piece = level.levelObjects[0];
    EXPECT_TRUE(piece.hasAnimation);
    EXPECT_EQ(piece.defID, 2);
    EXPECT_EQ(piece.layer, -3);
    EXPECT_EQ(piece._scale.x, 2.0f);
    EXPECT_EQ(piece._scale.y, 0.5f);
    EXPECT_EQ(piece._position.x, -1.0f);
    EXPECT_EQ(piece._position.y, 7.25f);
}

// Pins the saved form byte for byte: no spaces, whole floats without a decimal point (-2), and
// 0.1f as 0.1 rather than the longer decimal of its exact value.
TEST(LevelTest, WritesCompactInDeclarationOrder) {
    Level level;
    // Replaces the default name, so the output shows that an empty string is written and not left
    // out.
    level.levelName = "";
    ExportableLevelObject piece;
    piece._position = {1.5f, -2.0f};
    piece._scale = {1.0f, 0.1f};
    piece.layer = 4;
    piece.defID = 1;
    piece.hasAnimation = true;
    piece.imageName = "lamp.png";
    level.levelObjects.push_back(piece);
    level.enemyCamPos = {3.0f, 0.0f};
    EXPECT_EQ(level.ToJson(),
              R"({"levelName":"","stagePath":"","levelObjects":[{"_position":{"x":1.5,"y":-2},)"
              R"("_scale":{"x":1,"y":0.1},"layer":4,"defID":1,"hasAnimation":true,)"
              R"("imageName":"lamp.png"}],"bfPos":{"x":0,"y":0},"gfPos":{"x":0,"y":0},)"
              R"("enemyPos":{"x":0,"y":0},"enemyCamPos":{"x":3,"y":0},"bfCamPos":{"x":0,"y":0}})");
}

TEST(LevelTest, RoundTrips) {
    Level level;
    level.levelName = "Foundry";
    level.stagePath = "/mods/a/Stages/Foundry";
    for (int i = 0; i < 3; ++i) {
        ExportableLevelObject piece;
        piece._position = {0.1f * static_cast<float>(i), 1e-3f};
        // One third has no finite binary or decimal form, so it survives only if the writer emits
        // enough digits to recover the same float.
        piece._scale = {1.0f / 3.0f, 2.0f};
        piece.layer = i - 1;
        piece.defID = i;
        piece.hasAnimation = i % 2 == 1;
        piece.imageName = "p" + std::to_string(i) + ".png";
        level.levelObjects.push_back(piece);
    }
    level.gfPos = {-7.5f, 12.0f};
    const Level back = Level::FromJson(level.ToJson());
    EXPECT_EQ(back.ToJson(), level.ToJson());
    // Equal texts alone would not reveal digits lost in the first write, since both sides would
    // then lose the same ones. Comparing with the source value does.
    EXPECT_EQ(back.levelObjects[0]._scale.x, 1.0f / 3.0f);
}

TEST(LevelTest, BadInputNamesTheProblem) {
    // Each row pairs a bad text with a fragment its message must hold. Nested keys are given as a
    // path with indices from zero, such as /levelObjects/0/layer. The first row expects stage.json
    // although no name is passed, so it also covers the default source name.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"{", "stage.json"},
        {"[]", "object"},
        {R"({"levelObjects":{}})", "/levelObjects"},
        {R"({"levelObjects":[{"layer":"front"}]})", "/levelObjects/0/layer"},
        {R"({"bfPos":{"x":"1"}})", "/bfPos/x"},
    };
    for (const auto &c : cases) {
        try {
            (void)Level::FromJson(c.text);
            // ADD_FAILURE rather than FAIL, so the remaining rows still run.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

} // namespace
} // namespace Marrowbeat
