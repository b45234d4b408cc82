// The frame loop's schedule with a window: when each frame's present is due, and so when
// its work has to begin. Plain arithmetic on clock ticks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Engine::detail {

// A frame waits, then takes in input, updates, draws and presents in one go. It begins as
// late as the work of recent frames allows, so that the press it reads is as fresh as can
// be when its present is due. Presents are due one period apart; when one returns later
// than it was due (it waited for the display's refresh, or the frame ran long) the
// schedule re-locks to that moment instead of catching up in a burst.
class FramePacer final {
public:
    // Ticks between presents, and ticks kept in hand before a present is due.
    void SetPeriod(int64_t period, int64_t margin);
    // When the coming frame should begin (now or later); fixes the present it aims at.
    int64_t StartOfNextFrame(int64_t now);
    // The frame's work took `work` ticks up to its present, which returned at `returned`.
    void Presented(int64_t work, int64_t returned);

    // The present the current frame aims at.
    int64_t due() const { return due_; }
    // Ticks the coming frame is expected to need up to its present (the second longest
    // of the recent frames, a period at most).
    int64_t workEstimate() const;
    // Times the schedule has re-locked to a late present.
    int relocks() const { return relocks_; }

    // Frames whose work counts towards the estimate.
    static constexpr size_t kHistory = 30;

private:
    int64_t period_ = 0;
    int64_t margin_ = 0;
    bool started_ = false;
    bool locked_ = false;
    int64_t due_ = 0;
    std::array<int64_t, kHistory> work_{};
    size_t workCount_ = 0;
    size_t workNext_ = 0;
    int relocks_ = 0;
};

} // namespace Engine::detail
