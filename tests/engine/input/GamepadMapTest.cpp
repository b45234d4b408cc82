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

// KeyFor is called without its second argument here, so the test also fixes what that default
// means: South gives S, as it does with false in the next test, and not the Return it gives with
// true.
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
        // All rows share this one check, so the button's number is streamed out to tell which row
        // failed.
        EXPECT_EQ(GamepadMap::KeyFor(c.button), c.key) << static_cast<int>(c.button);
    }
}

TEST(GamepadMapTable, InMenusAConfirmsAndBGoesBack) {
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::South, true), KeyCode::Return);
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::East, true), KeyCode::Escape);
    // The other buttons, and the face buttons in play, are unchanged.
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::North, true), KeyCode::W);
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::West, true), KeyCode::A);
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::South, false), KeyCode::S);
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::East, false), KeyCode::D);
}

// In play a button gives the key the game set for it (the lane it is bound to), whatever
// the fixed mapping says; menus keep the fixed mapping; Start and Back cannot change.
TEST(GamepadMapTable, PlayKeysAreTheGamesAndMenusKeepTheirOwn) {
    GamepadMap::SetPlayKey(GamepadButton::DpadLeft, KeyCode::J);
    // None is a setting in its own right and not a request for the fixed mapping: in play DpadDown
    // then gives no key, although the table has DownArrow for it. DpadUp, which is never set,
    // still falls back to UpArrow.
    GamepadMap::SetPlayKey(GamepadButton::DpadDown, KeyCode::None);
    // This call is accepted but changes nothing; the Start row below still expects Return, not K.
    GamepadMap::SetPlayKey(GamepadButton::Start, KeyCode::K);
    const struct {
        GamepadButton button;
        bool menus;
        int key;
    } cases[] = {
        {GamepadButton::DpadLeft, false, KeyCode::J},
        {GamepadButton::DpadDown, false, KeyCode::None},
        {GamepadButton::DpadUp, false, KeyCode::UpArrow},
        {GamepadButton::Start, false, KeyCode::Return},
        {GamepadButton::DpadLeft, true, KeyCode::LeftArrow},
        {GamepadButton::DpadDown, true, KeyCode::DownArrow},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GamepadMap::KeyFor(c.button, c.menus), c.key)
            << static_cast<int>(c.button) << (c.menus ? " in menus" : " in play");
    }
    // The play keys belong to GamepadMap and not to this test, so they stay set until reset. Left
    // in place, J on DpadLeft would reach the unplugging test further down, which expects
    // LeftArrow from that button.
    GamepadMap::ResetPlayKeys();
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::DpadLeft, false), KeyCode::LeftArrow);
}

using GamepadMapTest = MbTest::EngineFixture;

// A key shared by pads goes down with the first holder and up with the last. Pad 1 presses, pad 2
// joins, pad 1 leaves, pad 2 leaves: only the first and the last of these four steps give a down
// or an up.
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
    // Dropping a pad has to count as letting go of its buttons. Pad 2 is the last holder of A by
    // now, so the next frame reports the key going up.
    GamepadMap::ReleaseAll(2); // pad 2 unplugged
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

// One call must let go of both keys pad 7 holds, without any button-up arriving for them. The
// closing anyKey check would catch a key left stuck.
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

// A release has to go to the key its press sent, not to the one the button maps to now. Looked up
// again after the mode change, South would release S and leave Return held for good.
TEST_F(GamepadMapTest, MenuButtonsPressReturnAndEscapeAndLetGoAcrossAModeChange) {
    GamepadMap::SetMenuButtons(true);
    GamepadMap::Button(1, GamepadButton::South, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::S));
    // A song starts while A is held: letting go releases Return, not s.
    GamepadMap::SetMenuButtons(false);
    GamepadMap::Button(1, GamepadButton::South, false);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Return));
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
    // A fresh press is looked up in the current mode, so the same button now gives S.
    GamepadMap::Button(1, GamepadButton::South, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::S)) << "in a song A is the Down lane";
    // South is let go before the mode changes and East is pressed after it, all ahead of one Step.
    // The mode is therefore read when Button is called, not when the frame runs: East gives Escape
    // and not D.
    GamepadMap::Button(1, GamepadButton::South, false);
    GamepadMap::SetMenuButtons(true);
    GamepadMap::Button(1, GamepadButton::East, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    GamepadMap::ReleaseAll(-1);
    GamepadMap::SetMenuButtons(false);
}

} // namespace
