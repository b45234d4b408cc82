// Per-frame input state: fingers and their phases, typed text, letting go of everything.
#include "common/EngineFixture.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using InputStateTest = MbTest::EngineFixture;

// One finger is followed through its whole life, one row per Step. A finger with no new event
// turns Stationary, and an ended finger is still listed for the frame it ends in and gone in the
// next. The phase in the last row is a filler, as no touch is left to compare.
TEST_F(InputStateTest, FingerPhasesFollowTheFrames) {
    struct Frame {
        int queue;        // 0 none, 1 began, 2 moved, 3 ended
        int count;        // touches listed this frame
        TouchPhase phase; // of the first touch, if any
    };
    const Frame frames[] = {
        {1, 1, TouchPhase::Began},      {0, 1, TouchPhase::Stationary}, {2, 1, TouchPhase::Moved},
        {0, 1, TouchPhase::Stationary}, {3, 1, TouchPhase::Ended},      {0, 0, TouchPhase::Began},
    };
    // The position carries over from row to row, since a finger without an event must keep its
    // last place.
    Vec2 at{100, 100};
    int n = 0;
    for (const Frame &f : frames) {
        if (f.queue == 1) {
            Input::QueueFinger(3, TouchPhase::Began, at);
        } else if (f.queue == 2) {
            // From (100, 100) to (130, 90) the finger moves by (30, -10), the delta checked below.
            at = {130, 90};
            Input::QueueFinger(3, TouchPhase::Moved, at);
        } else if (f.queue == 3) {
            Input::QueueFinger(3, TouchPhase::Ended, at);
        }
        Step();
        ASSERT_EQ(Input::touchCount(), f.count) << "frame " << n;
        if (f.count > 0) {
            Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.fingerId, 3);
            EXPECT_EQ(t.phase, f.phase) << "frame " << n;
            EXPECT_EQ(t.position, at);
            if (f.queue == 2) {
                EXPECT_EQ(t.deltaPosition, Vec2(30, -10));
            }
        }
        ++n;
    }
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range gives an empty touch";
}

// Both pieces are queued before the same Step and are joined in order, "bo" + "nes". The next Step
// starts with an empty string.
TEST_F(InputStateTest, TextLastsOneFrame) {
    Input::QueueText("bo");
    Input::QueueText("nes");
    Step();
    EXPECT_EQ(Input::inputString(), "bones");
    Step();
    EXPECT_EQ(Input::inputString(), "");
}

// Letting go counts as a real release: the next Step reports up for the key and the mouse button,
// so code that waits for an up still gets one.
TEST_F(InputStateTest, ReleaseAllLetsGoOfKeysAndButtons) {
    Input::QueueKey(KeyCode::LeftArrow, true);
    Input::QueueMouseButton(0, true, {1, 1});
    Step();
    EXPECT_TRUE(Input::anyKey());
    EXPECT_TRUE(Input::anyKeyDown());
    Input::ReleaseAll();
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputStateTest, APressAndADragInOneFrameKeepWhereThePressWas) {
    Input::QueueMouseMove({10, 10});
    Input::QueueMouseButton(0, true, {20, 30});
    Input::QueueMouseMove({90, 80});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{90, 80}));
    EXPECT_EQ(Input::mousePressPosition(0), (Vec2{20, 30}));
    // Held on, the press stays where it was; the next press moves it.
    Input::QueueMouseMove({95, 85});
    Step();
    EXPECT_EQ(Input::mousePressPosition(0), (Vec2{20, 30}));
    Input::QueueMouseButton(0, false, {95, 85});
    Input::QueueMouseButton(0, true, {5, 6});
    Step();
    EXPECT_EQ(Input::mousePressPosition(0), (Vec2{5, 6}));
}

// The codes tried lie below zero, exactly at Count and far above it. Count itself is refused, so
// the last usable code is Count - 1. Asking about a bad code answers false.
TEST_F(InputStateTest, CodesOutsideTheTableAreIgnored) {
    Input::QueueKey(-4, true);
    Input::QueueKey(KeyCode::Count, true);
    Input::QueueKey(100000, true);
    Step();
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::GetKey(-4));
    EXPECT_FALSE(Input::GetKey(100000));
}

} // namespace

// A tap shorter than a frame (down and up before the frame reads them, as xdotool's "key"
// sends them) is a press of that frame: it went down, it went up, and for the keys typed
// with it, a modifier tapped like that counts as held during the frame.
TEST_F(InputStateTest, ATapWithinOneFrameIsAPress) {
    struct Frame {
        const char *what;
        bool queueDown, queueUp;
        bool down, held, up, thisFrame;
    };
    const Frame frames[] = {
        {"tap", true, true, true, false, true, true},
        {"after the tap", false, false, false, false, false, false},
        {"press", true, false, true, true, false, true},
        {"held", false, false, false, true, false, true},
        {"release", false, true, false, false, true, false},
        {"idle", false, false, false, false, false, false},
    };
    for (const Frame &f : frames) {
        if (f.queueDown) {
            Input::QueueKey(KeyCode::LeftControl, true);
        }
        if (f.queueUp) {
            Input::QueueKey(KeyCode::LeftControl, false);
        }
        Step();
        EXPECT_EQ(Input::GetKeyDown(KeyCode::LeftControl), f.down) << f.what;
        EXPECT_EQ(Input::GetKey(KeyCode::LeftControl), f.held) << f.what;
        EXPECT_EQ(Input::GetKeyUp(KeyCode::LeftControl), f.up) << f.what;
        EXPECT_EQ(Input::GetKeyThisFrame(KeyCode::LeftControl), f.thisFrame) << f.what;
    }
}
