/*
 * Checks the reader for the full stage file, which holds the plain level data plus the keys the
 * scene builder needs: singers, songs, script and cutscenes. One sample text feeds the main test,
 * which compares the parsed fields one after another. A second test feeds a value of the wrong
 * type and looks for its key in the error.
 */
#include "stages/StageDescription.h"

#include "formats/FormatError.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// The three pieces go from a plain still one, through one with a controller, beat reaction and
// sound, to one with nothing but an image. Other parts are uneven on purpose: there is no "normal"
// list, cutVideo holds a null and the script has a number among its object names.
constexpr const char *kStage = R"({
 "levelName": "week7Olgrim", "stagePath": "",
 "levelObjects": [
   {"_position": {"x": -12.8, "y": -7.2}, "_scale": {"x": 1, "y": 1}, "layer": -100,
    "imageName": "sky.png", "name": "Sky", "active": true},
   {"_position": {"x": -6, "y": -1}, "_scale": {"x": 1, "y": 1}, "layer": -40,
    "hasAnimation": true, "imageName": "lamps.png", "name": "Lamps", "active": false,
    "controller": "lamps.json", "reactOnBeat": {"state": "Bop", "beatnumber": 2},
    "sound": "sounds/thunder.ogg"},
   {"imageName": "front.png"}
 ],
 "bfPos": {"x": 3.4, "y": -3.3}, "enemyCamPos": {"x": -1.6, "y": 0.3},
 "week": 7, "weekName": "Olgrim's Harbour",
 "bf": "characters/bf", "gf": "characters/gf", "enemy": "characters/olgrim",
 "characters": [{"name": "dad", "path": "characters/dad"}, {"name": "olgrim", "path": "characters/olgrim"}],
 "easy": ["songs/Ashchoir/easy.json", "songs/Foghorn/easy.json"],
 "instsWeek": ["songs/Ashchoir/Inst.ogg"], "cutVideo": ["", null],
 "extraSingers": [{"name": "bfRulo", "role": "bf", "character": "characters/bf-rulo",
                   "position": {"x": 3.4, "y": -3.3}, "sortingOrder": 10, "active": false}],
 "script": {"name": "Week7Bg", "Gf": "gf", "bgRulo": "bfRulo", "count": 3},
 "gfCaracter": {"NewEnemyAnimation": "enemy", "NBfEnemyAnimation": "bf"}
})";

TEST(StageDescriptionTest, ReadsLevelAndSceneKeys) {
    const StageDescription d = StageDescription::FromJson(kStage);
    ASSERT_EQ(d.level.levelObjects.size(), 3u);
    // The same array fills two lists: level.levelObjects takes the placement and pieces takes the
    // scene keys. They must have the same length, because index i means the same piece in both.
    ASSERT_EQ(d.pieces.size(), 3u);
    EXPECT_EQ(d.level.levelName, "week7Olgrim");
    EXPECT_EQ(d.level.bfPos.x, 3.4f);
    EXPECT_EQ(d.level.enemyCamPos.y, 0.3f);
    EXPECT_EQ(d.pieces[0].name, "Sky");
    // Without a reactOnBeat object the flag stays false. When the object is there, as for Lamps,
    // its state and beat number are read along with it.
    EXPECT_FALSE(d.pieces[0].reactOnBeat);
    EXPECT_EQ(d.pieces[1].name, "Lamps");
    EXPECT_FALSE(d.pieces[1].active);
    EXPECT_EQ(d.pieces[1].controller, "lamps.json");
    EXPECT_TRUE(d.pieces[1].reactOnBeat);
    EXPECT_EQ(d.pieces[1].reactState, "Bop");
    EXPECT_EQ(d.pieces[1].reactBeatnumber, 2);
    EXPECT_EQ(d.pieces[1].sound, "sounds/thunder.ogg");
    EXPECT_EQ(d.pieces[2].name, "No Name Sad"); // unnamed pieces get the loader's name
    EXPECT_TRUE(d.pieces[2].active);
    EXPECT_EQ(d.week, 7);
    EXPECT_EQ(d.enemy, "characters/olgrim");
    ASSERT_EQ(d.characters.size(), 2u);
    EXPECT_EQ(d.characters[1].name, "olgrim");
    EXPECT_EQ(d.characters[1].path, "characters/olgrim");
    EXPECT_EQ(d.easy.size(), 2u);
    // A song list whose key is absent is empty and raises no error.
    EXPECT_TRUE(d.normal.empty());
    EXPECT_EQ(d.instsWeek[0], "songs/Ashchoir/Inst.ogg");
    // A null becomes an empty string and is not dropped, so later entries keep their positions.
    EXPECT_EQ(d.cutVideo, (std::vector<std::string>{"", ""}));
    ASSERT_EQ(d.extraSingers.size(), 1u);
    EXPECT_EQ(d.extraSingers[0].role, "bf");
    EXPECT_EQ(d.extraSingers[0].sortingOrder, 10);
    EXPECT_FALSE(d.extraSingers[0].active);
    EXPECT_EQ(d.ScriptName(), "Week7Bg");
    EXPECT_EQ(d.ScriptField("bgRulo"), "bfRulo");
    // A field with a value of another type reads as empty, the number 3 in this case, and does not
    // make the file fail.
    EXPECT_EQ(d.ScriptField("count"), ""); // only object names are kept
    EXPECT_TRUE(d.hasGfCaracter);
    EXPECT_EQ(d.gfNBfEnemyAnimation, "bf");
}

// The path in the message counts from zero, so the first character's name is /characters/0/name.
TEST(StageDescriptionTest, WrongTypeNamesTheKey) {
    try {
        (void)StageDescription::FromJson(R"({"characters":[{"name":5}]})", "s.json");
        FAIL() << "accepted a number as a name";
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find("/characters/0/name"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace Marrowbeat
