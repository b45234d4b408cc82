#include "menus/KeyBindings.h"
#include "core/SettingRead.h"

#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"
#include "hud/Player.h"

#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace Marrowbeat {
namespace {

namespace Key = Engine::KeyCode;

// Bind returns the slot it swapped with, -1 when no other slot held the key, or -2 when it
// refused.
TEST(KeyBindingsTest, BindingAKeyHeldElsewhereSwaps) {
    KeyBindings b;
    // Down's primary key takes the Up arrow: Up takes the Down arrow.
    EXPECT_EQ(b.Bind(1, Key::UpArrow), 2);
    EXPECT_EQ(b.keys[1], Key::UpArrow);
    EXPECT_EQ(b.keys[2], Key::DownArrow);
    // A free key swaps with nothing.
    EXPECT_EQ(b.Bind(4, Key::J), -1);
    EXPECT_EQ(b.keys[4], Key::J);
    // The same key again changes nothing.
    EXPECT_EQ(b.Bind(4, Key::J), -1);
    EXPECT_EQ(b.keys[4], Key::J);
    // Keys that pause or switch fullscreen are refused, and so is a slot out of range.
    for (int key : {Key::Return, Key::Escape, Key::F11, Key::None, Key::Count}) {
        const auto before = b.keys;
        EXPECT_EQ(b.Bind(0, key), -2) << key;
        EXPECT_EQ(b.keys, before);
    }
    EXPECT_EQ(b.Bind(8, Key::K), -2);
}

TEST(KeyBindingsTest, StoredKeysComeBackAndBadOnesTakeTheirDefaults) {
    MbTest::ServicesTempFolder data;
    KeyBindings b;
    b.Bind(0, Key::J);
    b.Save();
    // Each damaged key fails in its own way: text, a number beyond the key codes, a real key that
    // Bind would refuse, and a key deleted after Save wrote it. Slot 0 stays good, to show that
    // fallbacks are made per key.
    Engine::SettingsStore::SetString("down", "seven");
    Engine::SettingsStore::SetInt("up", 99999);
    Engine::SettingsStore::SetInt("right", Key::Escape);
    Engine::SettingsStore::DeleteKey("secUp");
    Engine::Log::Capture capture;
    const KeyBindings loaded = KeyBindings::Load();
    EXPECT_EQ(loaded.keys[0], Key::J);
    EXPECT_EQ(loaded.keys[1], Key::DownArrow);
    EXPECT_EQ(loaded.keys[2], Key::UpArrow);
    EXPECT_EQ(loaded.keys[3], Key::RightArrow);
    EXPECT_EQ(loaded.keys[6], Key::W);
    EXPECT_TRUE(capture.Contains("setting \"down\" is not an integer"));
    EXPECT_TRUE(capture.Contains("setting \"up\" is out of range"));
    EXPECT_TRUE(capture.Contains("which cannot play a lane"));
    EXPECT_TRUE(capture.Contains("setting \"secUp\" is not stored"));
    loaded.Apply();
    EXPECT_EQ(Player::leftArrowKey, Key::J);
    EXPECT_EQ(KeyBindings::Current().keys, loaded.keys);
    // Player's keys are static, so the defaults go back for later tests.
    KeyBindings().Apply();
}

TEST(KeyBindingsTest, NamesAndPadButtons) {
    EXPECT_EQ(KeyBindings::KeyName(Key::LeftArrow), "Left arrow");
    EXPECT_EQ(KeyBindings::KeyName(Key::A), "A");
    EXPECT_EQ(KeyBindings::KeyName(Key::F3), "F3");
    EXPECT_EQ(KeyBindings::KeyName(Key::Semicolon), ";");
    EXPECT_EQ(KeyBindings::KeyName(Key::Keypad4), "Keypad 4");
    KeyBindings b;
    EXPECT_EQ(b.PadButtons(0), "D-pad Left, X (left)");
    // Keys and pad buttons are bound apart: a lane's keys can change, its buttons stay.
    b.Bind(4, Key::J);
    b.Bind(0, Key::DownArrow);
    EXPECT_EQ(b.PadButtons(0), "D-pad Left, X (left)");
    EXPECT_EQ(b.PadButtons(1), "D-pad Down, A (bottom)");
}

// A pad button bound to a lane swaps with the slot that had it; Start and Back cannot play.
TEST(KeyBindingsTest, PadButtonsRebindWithASwap) {
    using Engine::GamepadButton;
    KeyBindings b;
    EXPECT_EQ(b.BindPad(0, GamepadButton::DpadDown), 1);
    EXPECT_EQ(b.pads[0], GamepadButton::DpadDown);
    EXPECT_EQ(b.pads[1], GamepadButton::DpadLeft);
    EXPECT_EQ(b.BindPad(4, GamepadButton::Start), -2);
    EXPECT_EQ(b.BindPad(4, GamepadButton::Back), -2);
    EXPECT_EQ(b.pads[4], GamepadButton::West);
    EXPECT_EQ(b.keys, KeyBindings::kDefaults) << "the keys are not touched";
}

// In a song a lane's pad button sends the lane's key, whichever key that is now: after the
// Left lane took the Down arrow (and Down the Left arrow), the d-pad's Left still plays Left.
TEST(KeyBindingsTest, ThePadPlaysItsLanesWhateverTheirKeys) {
    MbTest::ServicesTempFolder data;
    using Engine::GamepadButton;
    using Engine::GamepadMap;
    KeyBindings b;
    b.Bind(0, Key::DownArrow);
    b.BindPad(6, GamepadButton::South); // Up's second button: A; Down's second takes Y
    b.Apply();
    const struct {
        GamepadButton button;
        int key;
    } cases[] = {
        {GamepadButton::DpadLeft, Key::DownArrow}, // Left's primary key now
        {GamepadButton::DpadDown, Key::LeftArrow}, // Down's
        {GamepadButton::South, Key::UpArrow},      // Up's second button
        {GamepadButton::North, Key::LeftArrow},    // Down's second button
        {GamepadButton::Start, Key::Return},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GamepadMap::KeyFor(c.button, false), c.key) << KeyBindings::PadName(c.button);
    }
    // Menus keep the pad's own mapping.
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::DpadLeft, true), Key::LeftArrow);
    b.Save();
    const KeyBindings loaded = KeyBindings::Load();
    EXPECT_EQ(loaded.pads, b.pads);
    EXPECT_EQ(loaded.keys, b.keys);
    KeyBindings().Apply();
    EXPECT_EQ(GamepadMap::KeyFor(GamepadButton::DpadLeft, false), Key::LeftArrow);
}

TEST(SettingReadTest, FallsBackWithALogLine) {
    MbTest::ServicesTempFolder data;
    Engine::SettingsStore::SetFloat("f", 0.25f);
    Engine::SettingsStore::SetInt("i", 1);
    Engine::SettingsStore::SetString("s", "x");
    Engine::SettingsStore::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Engine::Log::Capture capture;
    EXPECT_EQ(SettingRead::Float("f", 1.0f, 0.0f, 1.0f), 0.25f);
    // A stored integer is accepted where a float is wanted, but not the reverse: reading "f" as an
    // Int below gives the fallback 3.
    EXPECT_EQ(SettingRead::Float("i", 0.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(SettingRead::Float("s", 0.5f, 0.0f, 1.0f), 0.5f);
    // NaN compares false with both bounds, so a plain "below or above" test would let it through.
    EXPECT_EQ(SettingRead::Float("nan", 0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(SettingRead::Float("f", 0.5f, 0.5f, 1.0f), 0.5f);
    EXPECT_EQ(SettingRead::Int("f", 3, 0, 9), 3);
    EXPECT_EQ(SettingRead::Int("i", 3, 0, 9), 1);
    EXPECT_EQ(SettingRead::Int("absent", 3, 0, 9), 3);
    EXPECT_TRUE(SettingRead::Flag("i", false));
    EXPECT_FALSE(SettingRead::Flag("s", false));
    EXPECT_TRUE(capture.Contains("setting \"s\" is not a number"));
    EXPECT_TRUE(capture.Contains("setting \"nan\" is out of range"));
    EXPECT_TRUE(capture.Contains("setting \"f\" is not an integer"));
    EXPECT_TRUE(capture.Contains("setting \"absent\" is not stored"));
}

} // namespace
} // namespace Marrowbeat
