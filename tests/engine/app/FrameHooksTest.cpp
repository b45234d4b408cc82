// Frame hooks run in their phase's order, by priority, and survive changes while running.
#include "common/EngineFixture.h"

#include "engine/frame/FrameHooks.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Adds hooks that append their names to a log, steps the engine and compares the log with the
// expected order. Each id goes into ids so that TearDown can remove the hooks before the engine
// fixture is torn down, as most of them write to this fixture's log.
class FrameHooksTest : public MbTest::EngineFixture {
protected:
    void TearDown() override {
        for (int id : ids) {
            // The victim hook is already removed by the time this loop reaches its id, so Remove
            // has to accept an id that is gone.
            FrameHooks::Remove(id);
        }
        EngineFixture::TearDown();
    }
    int Add(FramePhase phase, const std::string &name, int priority = 0) {
        int id = FrameHooks::Add(
            phase, name, [this, name] { log.push_back(name); }, priority);
        ids.push_back(id);
        return id;
    }
    std::vector<std::string> log;
    std::vector<int> ids;
};

TEST_F(FrameHooksTest, PhasesInFrameOrderAndPriorityWithinAPhase) {
    Add(FramePhase::EndFrame, "end");
    Add(FramePhase::Animation, "anim-late", 10);
    Add(FramePhase::Animation, "anim-early", -10);
    Add(FramePhase::BeginFrame, "begin");
    Add(FramePhase::PreUpdate, "pre");
    Step();
    EXPECT_THAT(log, ::testing::ElementsAre("begin", "pre", "anim-early", "anim-late", "end"));
}

TEST_F(FrameHooksTest, RenderRunsOnlyInDrawnFramesWhenHeadless) {
    Add(FramePhase::Render, "draw");
    Step(3);
    EXPECT_TRUE(log.empty());
    Application::ForceRenderThisFrame();
    Step();
    EXPECT_THAT(log, ::testing::ElementsAre("draw"));
}

TEST_F(FrameHooksTest, AddAndRemoveFromInsideAHook) {
    int victim = Add(FramePhase::PreUpdate, "victim", 5);
    ids.push_back(FrameHooks::Add(FramePhase::PreUpdate, "changer", [this, victim] {
        log.push_back("changer");
        FrameHooks::Remove(victim);
        // The log is cleared between the frames, so its size is 1 here both times and each frame
        // adds one more "late" hook. A hook added while its phase runs must wait for the next
        // frame: the first frame logs only "changer", the second "changer" and the one "late" from
        // before.
        if (log.size() == 1) {
            ids.push_back(
                FrameHooks::Add(FramePhase::PreUpdate, "late", [this] { log.push_back("late"); }));
        }
    }));
    Step();
    EXPECT_THAT(log, ::testing::ElementsAre("changer"));
    log.clear();
    Step();
    EXPECT_THAT(log, ::testing::ElementsAre("changer", "late"));
}

TEST_F(FrameHooksTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    ids.push_back(
        FrameHooks::Add(FramePhase::BeginFrame, "bad", [] { throw std::runtime_error("x"); }));
    Add(FramePhase::BeginFrame, "good", 1);
    EXPECT_TRUE(Step());
    EXPECT_THAT(log, ::testing::ElementsAre("good"));
}

} // namespace
