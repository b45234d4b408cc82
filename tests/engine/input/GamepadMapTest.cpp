// Gamepad buttons arrive as the game's key codes, and two pads share keys fairly.
#include "common/EngineFixture.h"

#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct MapCase {
    GamepadButton button;
    int key;
};

TEST(GamepadMapTable, EveryMappedButtonGivesItsKey) {
    const MapCase cases[] = {
        {GamepadButton::DpadUp, KeyCode::UpArrow},
        {GamepadButton::DpadDown, KeyCode::DownArrow},
        {GamepadButton::DpadLeft, KeyCode::LeftArrow},
        {GamepadButton::DpadRight, KeyCode::RightArrow},
        {GamepadButton::West, KeyCode::A},
        {GamepadButton::South, KeyCode::S},
        {GamepadButton::North, KeyCode::W},
        {GamepadButton::East, KeyCode::D},
        {GamepadButton::Start, KeyCode::Return},
        {GamepadButton::Back, KeyCode::Escape},
        {GamepadButton::Other, KeyCode::None},
    };
    for (const MapCase &c : cases) {
        EXPECT_EQ(GamepadMap::KeyFor(c.button), c.key) << static_cast<int>(c.button);
    }
}

using GamepadMapTest = MbTest::EngineFixture;

TEST_F(GamepadMapTest, KeyIsHeldUntilTheLastPadLetsGo) {
    GamepadMap::Button(1, GamepadButton::West, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    GamepadMap::Button(2, GamepadButton::West, true);
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A)) << "a second pad pressing a held key";
    GamepadMap::Button(1, GamepadButton::West, false);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::A)) << "pad 2 still holds it";
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::A));
    GamepadMap::ReleaseAll(2); // pad 2 unplugged
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(GamepadMapTest, UnpluggingReleasesWhatThePadHeld) {
    GamepadMap::Button(7, GamepadButton::DpadLeft, true);
    GamepadMap::Button(7, GamepadButton::Start, true);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    GamepadMap::ReleaseAll(7);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::anyKey());
}

} // namespace
