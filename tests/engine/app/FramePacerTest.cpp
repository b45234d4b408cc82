// The frame loop's schedule: presents one period apart, work started as late as it can be,
// re-locked to a display that takes frames at its own refresh, no burst after a long frame.
#include "engine/app/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

using Engine::detail::FramePacer;

namespace {

constexpr int64_t kPeriod = 1000;
constexpr int64_t kMargin = 20;

struct Frame {
    int64_t start = 0;
    int64_t issued = 0;
    int64_t returned = 0;
};

// Runs frames of the given work on a display: with `refreshPhase` >= 0 a present waits for
// the next refresh (at refreshPhase + k * kPeriod), otherwise it returns at once.
std::vector<Frame> RunFrames(FramePacer &pacer, const std::vector<int64_t> &work,
                             int64_t refreshPhase, int64_t now = 0) {
    std::vector<Frame> frames;
    for (int64_t w : work) {
        Frame f;
        f.start = pacer.StartOfNextFrame(now);
        EXPECT_GE(f.start, now);
        f.issued = f.start + w;
        f.returned = f.issued;
        if (refreshPhase >= 0) {
            const int64_t k = (f.issued - refreshPhase + kPeriod - 1) / kPeriod;
            f.returned = refreshPhase + k * kPeriod;
        }
        pacer.Presented(f.issued - f.start, f.returned);
        now = f.returned;
        frames.push_back(f);
    }
    return frames;
}

TEST(FramePacerTest, LocksToTheRefreshAndStartsEachFrameJustInTime) {
    FramePacer pacer;
    pacer.SetPeriod(kPeriod, kMargin);
    auto frames = RunFrames(pacer, std::vector<int64_t>(20, 300), 370);
    EXPECT_EQ(pacer.relocks(), 0) << "the first present sets the schedule";
    // The display takes frames at another moment from now on (a mode change, another
    // display): the schedule follows it at once.
    const auto moved = RunFrames(pacer, std::vector<int64_t>(20, 300), 770, frames.back().returned);
    EXPECT_EQ(pacer.relocks(), 1);
    frames.insert(frames.end(), moved.begin(), moved.end());
    for (size_t i = 1; i < frames.size(); ++i) {
        if (i == 20)
            continue;
        // Every refresh gets a frame...
        EXPECT_EQ(frames[i].returned - frames[i - 1].returned, kPeriod) << i;
        // ...that began only its work and the margin before it was due.
        if (i > 21) {
            EXPECT_EQ(frames[i].returned - frames[i].start, 300 + kMargin) << i;
        }
    }
}

TEST(FramePacerTest, WithoutARefreshToWaitForPresentsComeOnePeriodApart) {
    FramePacer pacer;
    pacer.SetPeriod(kPeriod, kMargin);
    const std::vector<int64_t> pattern = {120, 250, 180, 299, 100, 230, 160, 290, 140, 200};
    std::vector<int64_t> work;
    for (int i = 0; i < 6; ++i)
        work.insert(work.end(), pattern.begin(), pattern.end());
    const auto frames = RunFrames(pacer, work, -1);
    const int64_t last = pacer.due() - kPeriod;
    for (size_t i = 15; i < frames.size(); ++i) {
        const int64_t due = last - static_cast<int64_t>(frames.size() - 1 - i) * kPeriod;
        // Never late, never earlier than the longest work allows: a cap is kept.
        EXPECT_LE(frames[i].returned, due + kMargin) << i;
        EXPECT_GE(frames[i].returned, due - 290 - kMargin) << i;
        EXPECT_EQ(frames[i].start - frames[i - 1].start, kPeriod) << i;
    }
}

TEST(FramePacerTest, ALongFrameRelocksWithoutABurst) {
    FramePacer pacer;
    pacer.SetPeriod(kPeriod, kMargin);
    std::vector<int64_t> work(20, 200);
    work.push_back(3500);
    work.insert(work.end(), 20, 200);
    const auto frames = RunFrames(pacer, work, -1);
    for (size_t i = 21; i < frames.size(); ++i)
        EXPECT_GE(frames[i].returned - frames[i - 1].returned, kPeriod - kMargin) << i;
    EXPECT_EQ(pacer.relocks(), 1);
}

TEST(FramePacerTest, TheWorkEstimateIsTheSecondLongestRecentFrameAndForgetsOldOnes) {
    FramePacer pacer;
    pacer.SetPeriod(kPeriod, kMargin);
    RunFrames(pacer, {200, 600, 500, 200}, -1);
    EXPECT_EQ(pacer.workEstimate(), 500);
    // One long frame (a scene load) is left out...
    RunFrames(pacer, {5000}, -1, pacer.due());
    EXPECT_EQ(pacer.workEstimate(), 600);
    RunFrames(pacer, std::vector<int64_t>(FramePacer::kHistory, 150), -1, pacer.due());
    EXPECT_EQ(pacer.workEstimate(), 150);
    // ...two are not, and count as a period each: the next frame starts at once.
    RunFrames(pacer, {5000, 5000}, -1, pacer.due());
    EXPECT_EQ(pacer.workEstimate(), kPeriod);
}

} // namespace
