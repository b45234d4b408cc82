// Pointer events to UI targets: enter/exit per finger, press, click, drag and bubbling.
#include "common/EngineFixture.h"

#include "engine/input/Input.h"
#include "engine/input/PointerTarget.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// The log that every Listener writes to, in order of delivery. Tests clear it between steps so
// that each check sees just the latest events.
std::vector<std::string> g_events;

// A rectangle on screen that takes pointer events.
class Box final : public Component, public IPointerTarget {
public:
    // Stands in for a UI element: a fixed rectangle and a depth are all that hit testing asks of
    // it.
    Box(Rect r, int64_t d) : rect(r), depth(d) {}
    // Registration follows the enabled state, which is what takes an inactive box out of hit
    // testing. The register holds this object by pointer, so OnDisable has to take it out again.
    void OnEnable() override { IPointerTarget::Register(this); }
    void OnDisable() override { IPointerTarget::Unregister(this); }
    bool PointerHitTest(Vec2 p) const override { return rect.Contains(p); }
    // The greater depth wins where boxes overlap: 5 is hit before 1.
    int64_t PointerDepth() const override { return depth; }
    GameObject &PointerObject() override { return gameObject(); }
    Rect rect;
    int64_t depth;
};

class Listener final : public Component {
public:
    // Entries read as object, event and pointer, for example "left.enter#0". The mouse shows up as
    // pointer -1.
    void Note(const char *what, const PointerEventData &e) {
        g_events.push_back(name() + "." + what + "#" + std::to_string(e.pointerId));
    }
    void OnPointerEnter(const PointerEventData &e) override { Note("enter", e); }
    void OnPointerExit(const PointerEventData &e) override { Note("exit", e); }
    void OnPointerDown(const PointerEventData &e) override { Note("down", e); }
    void OnPointerUp(const PointerEventData &e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData &e) override { Note("click", e); }
    void OnDrag(const PointerEventData &e) override { Note("drag", e); }
};

class PointerTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first, and the log is emptied after it, so nothing carries
        // over from the previous test.
        EngineFixture::SetUp();
        g_events.clear();
    }
    // With listens set to false the box can still be hit but records nothing, which lets a test
    // see whether the event climbs to the parent.
    GameObject &MakeBox(const std::string &n, Rect r, int64_t depth, bool listens = true,
                        Transform *parent = nullptr) {
        GameObject &o = CreateObject(n, parent);
        o.AddComponent<Box>(r, depth);
        if (listens) {
            o.AddComponent<Listener>();
        }
        return o;
    }
};

// Each finger has its own hovered and pressed target. The events of finger 0 come before those of
// finger 1, and enter comes before down.
TEST_F(PointerTest, TwoFingersEnterAndExitSeparately) {
    MakeBox("left", {0, 0, 100, 100}, 0);
    MakeBox("right", {200, 0, 100, 100}, 0);
    Input::QueueFinger(0, TouchPhase::Began, {50, 50});
    Input::QueueFinger(1, TouchPhase::Began, {250, 50});
    Step();
    EXPECT_THAT(g_events, ::testing::ElementsAre("left.enter#0", "left.down#0", "right.enter#1",
                                                 "right.down#1"));
    g_events.clear();
    // Finger 0 slides onto the right box while finger 1 stays: right sees 0 come in, but
    // finger 1 is still there and gets no exit.
    Input::QueueFinger(0, TouchPhase::Moved, {220, 50});
    Step();
    // The drag goes to left, where finger 0 was pressed, although the finger is over right by now.
    // Hover changes are sent before the drag.
    EXPECT_THAT(g_events, ::testing::ElementsAre("left.exit#0", "right.enter#0", "left.drag#0"));
    g_events.clear();
    Input::QueueFinger(1, TouchPhase::Ended, {250, 50});
    Step();
    // Pressed and released on the same box, so a click follows the up. The exit comes last because
    // a lifted finger is no longer over anything.
    EXPECT_THAT(g_events, ::testing::ElementsAre("right.up#1", "right.click#1", "right.exit#1"));
    EXPECT_EQ(Input::touchCount(), 2) << "a lifted finger is listed in the frame it lifts";
    g_events.clear();
    Input::QueueFinger(0, TouchPhase::Ended, {220, 50});
    Step();
    // Pressed on left, released on right: an up for the pressed one, no click.
    EXPECT_THAT(g_events, ::testing::ElementsAre("left.up#0", "right.exit#0"));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Press and release are queued in one frame and both are delivered in order. The box underneath
// gets nothing at all, not even an enter.
TEST_F(PointerTest, TopmostTargetTakesTheEvent) {
    MakeBox("under", {0, 0, 100, 100}, 1);
    MakeBox("over", {0, 0, 100, 100}, 5);
    Input::QueueMouseButton(0, true, {10, 10});
    Input::QueueMouseButton(0, false, {10, 10});
    Step();
    EXPECT_THAT(g_events, ::testing::ElementsAre("over.enter#-1", "over.down#-1", "over.up#-1",
                                                 "over.click#-1"));
}

TEST_F(PointerTest, EventsBubbleFromALabelToItsButtonAndMovingOntoTheLabelStaysInside) {
    GameObject &button = MakeBox("button", {0, 0, 200, 100}, 1);
    // The label lies above the button and is its child. It has no listener, so what hits it can be
    // recorded just by the button.
    MakeBox("label", {50, 25, 100, 50}, 2, false, &button.transform());
    Input::QueueMouseMove({10, 10});
    Step();
    EXPECT_THAT(g_events, ::testing::ElementsAre("button.enter#-1"));
    g_events.clear();
    Input::QueueMouseMove({60, 30});
    Step();
    EXPECT_TRUE(g_events.empty()) << "moving onto the label must not leave the button";
    Input::QueueMouseButton(0, true, {60, 30});
    // The press lands on the label and the release on the bare button. Both lead to the same
    // button, so this still counts as a click.
    Input::QueueMouseButton(0, false, {10, 10});
    Step();
    EXPECT_THAT(g_events,
                ::testing::ElementsAre("button.down#-1", "button.up#-1", "button.click#-1"));
}

// The mouse button goes down while the box is inactive. When the box becomes active under the
// resting pointer it gets an enter but no down, because the press belongs to an earlier frame.
TEST_F(PointerTest, InactiveTargetsAreNotHitAndDestroyedOnesSendNothing) {
    GameObject &a = MakeBox("a", {0, 0, 100, 100}, 0);
    a.SetActive(false);
    Input::QueueMouseButton(0, true, {10, 10});
    Step();
    EXPECT_TRUE(g_events.empty());
    a.SetActive(true);
    Step();
    EXPECT_THAT(g_events, ::testing::ElementsAre("a.enter#-1"));
    g_events.clear();
    // The pointer is over the box when it is destroyed. Neither the destruction nor the later
    // release may send an exit or an up to it.
    Destroy(a);
    Step();
    Input::QueueMouseButton(0, false, {10, 10});
    Step();
    EXPECT_TRUE(g_events.empty());
}

// The down flag and the wheel last one frame, while the held state stays until a release. Button 0
// stays up, so buttons are tracked apart.
TEST_F(PointerTest, MouseButtonsAndWheelState) {
    Input::QueueMouseButton(1, true, {5, 6});
    Input::QueueWheel({0, 3});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(5, 6));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 3));
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 0));
}

} // namespace
