// Key and pad events of a frame in arrival order with their own time stamps, and the
// platform's events handed to the input state.
#include "common/EngineFixture.h"

#include "engine/app/EventFeed.h"
#include "engine/frame/Screen.h"
#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"
#include "engine/time/Clock.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using KeyEventsTest = MbTest::EngineFixture;

// Four changes are queued but three are listed, because a press of a held key changes nothing. D
// goes down and up inside one frame, which the held state alone could not show.
TEST_F(KeyEventsTest, PressesKeepTheirOrderAndStampsWithinAFrame) {
    Input::QueueKey(KeyCode::D, true, 1'000);
    Input::QueueKey(KeyCode::A, true, 2'500);
    Input::QueueKey(KeyCode::D, false, 4'000);
    // A is down since 2'500, so this press leaves no entry and the first stamp stands.
    Input::QueueKey(KeyCode::A, true, 5'000); // already held: no second press
    Step();
    const auto &events = Input::GetKeyEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].code, KeyCode::D);
    EXPECT_TRUE(events[0].down);
    EXPECT_EQ(events[0].timeNs, 1'000);
    EXPECT_EQ(events[1].code, KeyCode::A);
    EXPECT_EQ(events[1].timeNs, 2'500);
    EXPECT_EQ(events[2].code, KeyCode::D);
    EXPECT_FALSE(events[2].down);
    // A key that came from no pad carries pad -1.
    EXPECT_EQ(events[2].pad, -1);
    // The down/held/up view of the same frame is unchanged.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    // Down and up are both true for D in this frame, since it was pressed and released between two
    // Steps.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    Step();
    EXPECT_TRUE(Input::GetKeyEvents().empty()) << "a frame lists only its own events";
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
}

// A key queued without a stamp takes the clock's time at the moment of queueing.
TEST_F(KeyEventsTest, UnstampedEventsAreStampedWithTheClockNow) {
    Step(3);
    const int64_t now = Input::clockNanoseconds();
    EXPECT_EQ(now, 50'000'000) << "three 1/60 s frames of the manual clock";
    Input::QueueKey(KeyCode::S, true);
    Step();
    ASSERT_EQ(Input::GetKeyEvents().size(), 1u);
    // The Step after queueing moves the clock on by another frame, so the stamp must equal the
    // value read before it and not the new time.
    EXPECT_EQ(Input::GetKeyEvents()[0].timeNs, now);
}

// Two lists come out of the same presses. West gives a pad event and a key event for A, both from
// pad 4, while Other gives just the pad event because it maps to no key. That makes two pad events
// and one key event.
TEST_F(KeyEventsTest, PadButtonsAreListedAndTheirKeysNameThePad) {
    GamepadMap::Button(4, GamepadButton::West, true, 7'000);
    GamepadMap::Button(4, GamepadButton::Other, true, 8'000);
    Step();
    const auto &pads = Input::GetPadEvents();
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0].pad, 4);
    EXPECT_EQ(pads[0].button, GamepadButton::West);
    EXPECT_EQ(pads[1].button, GamepadButton::Other) << "unmapped buttons are listed too";
    EXPECT_EQ(pads[1].timeNs, 8'000);
    const auto &keys = Input::GetKeyEvents();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, KeyCode::A);
    EXPECT_EQ(keys[0].pad, 4);
    EXPECT_EQ(keys[0].timeNs, 7'000);
}

// Sixty-one frames bring the clock to about 1016 ms, so both script lines are due at once and land
// in the same frame. Their stamps still come from the script, 1005 ms being 1'005'000'000 ns, so
// timing is not rounded to the frame that fed them.
TEST_F(KeyEventsTest, ScriptedKeysCarryTheirScriptedTime) {
    InputScript script = InputScript::Parse("1005 key down d\n1010 key up d\n", "inline");
    Step(61); // the clock is past 1010 ms
    script.FeedUntil(Clock::Milliseconds());
    Step();
    const auto &events = Input::GetKeyEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].timeNs, 1'005'000'000);
    EXPECT_EQ(events[1].timeNs, 1'010'000'000);
}

// Fills the fields that several event types share. Button, phase and text are set by the caller
// afterwards, on the events that need them.
Platform::Event Make(Platform::EventType type, int code = 0, bool down = false, float x = 0,
                     float y = 0) {
    Platform::Event e;
    e.type = type;
    e.code = code;
    e.down = down;
    e.x = x;
    e.y = y;
    return e;
}

// One batch carries seven types of event and is fed before a single Step, so each must reach its
// own part of the state without disturbing the others.
TEST_F(KeyEventsTest, PlatformEventsReachInputPadsAndScreen) {
    using Platform::EventType;
    std::vector<Platform::Event> events = {
        Make(EventType::Key, KeyCode::F, true),
        Make(EventType::PointerButton, 0, true, 200, 300),
        Make(EventType::Wheel, 0, false, 0, 2),
        Make(EventType::Resize, 0, false, 1920, 1080),
    };
    Platform::Event pad = Make(EventType::PadButton, 2, true);
    pad.button = Platform::PadButton::South;
    events.push_back(pad);
    // Finger positions arrive as fractions. Half across and a quarter down come out as (640, 180),
    // which means a canvas of 1280 by 720, even though the window was resized to 1920 by 1080
    // earlier in the same batch.
    Platform::Event finger = Make(EventType::Finger, 0, false, 0.5f, 0.25f);
    finger.phase = Platform::FingerPhase::Down;
    events.push_back(finger);
    Platform::Event text = Make(EventType::Text);
    text.text = "ü";
    events.push_back(text);
    detail::FeedResult result;
    detail::FeedEvents(events, result);
    Step();
    // No Quit event is in the batch, so the flag must keep its starting value.
    EXPECT_FALSE(result.quitRequested);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::S)) << "pad South is s";
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(200, 300));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 2));
    EXPECT_EQ(Screen::windowWidth(), 1920);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(640, 180)) << "fingers come across the canvas";
    EXPECT_EQ(Input::inputString(), "ü");
    // The manual clock does not follow real time: platform stamps become its now.
    for (const KeyEvent &k : Input::GetKeyEvents())
        EXPECT_LE(k.timeNs, Input::clockNanoseconds());
}

// One key is held by the keyboard and one through a pad, since both kinds must be let go when the
// window loses focus. Without that, a release that happens in another window would leave the key
// held.
TEST_F(KeyEventsTest, LosingTheFocusLetsGoOfKeysAndPads) {
    using Platform::EventType;
    Platform::Event pad = Make(EventType::PadButton, 1, true);
    pad.button = Platform::PadButton::DpadLeft;
    std::vector<Platform::Event> events = {Make(EventType::Key, KeyCode::J, true), pad};
    detail::FeedResult result;
    detail::FeedEvents(events, result);
    Step();
    ASSERT_TRUE(Input::GetKey(KeyCode::J));
    ASSERT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    // A Focus event with down false means the focus was lost. Quit follows in the same batch and
    // must still be noticed after the keys were let go.
    events = {Make(EventType::Focus, 0, false), Make(EventType::Quit)};
    detail::FeedEvents(events, result);
    Step();
    EXPECT_TRUE(result.focusLost);
    EXPECT_TRUE(result.quitRequested);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::J));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::anyKey());
    // LeftArrow is held through a pad, so it could be released both with the pads and with the
    // keys. Counting the ups shows that each key gets one: J and LeftArrow make 2.
    int ups = 0;
    for (const KeyEvent &k : Input::GetKeyEvents())
        ups += k.down ? 0 : 1;
    EXPECT_EQ(ups, 2) << "each let-go key is listed once";
}

} // namespace
