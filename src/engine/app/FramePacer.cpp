#include "engine/app/FramePacer.h"

#include <algorithm>

namespace Engine::detail {

void FramePacer::SetPeriod(int64_t period, int64_t margin) {
    period_ = std::max<int64_t>(1, period);
    margin_ = std::clamp<int64_t>(margin, 0, period_ / 2);
}

int64_t FramePacer::workEstimate() const {
    // The second longest: one long frame (a scene load) does not make the next ones start
    // early, two do.
    int64_t longest = 0, second = 0;
    for (size_t i = 0; i < workCount_; ++i) {
        if (work_[i] > longest) {
            second = longest;
            longest = work_[i];
        } else if (work_[i] > second) {
            second = work_[i];
        }
    }
    return std::min(workCount_ < 2 ? longest : second, period_);
}

int64_t FramePacer::StartOfNextFrame(int64_t now) {
    const int64_t ahead = workEstimate() + margin_;
    if (!started_ || now > due_) {
        // The first frame, or the last one ran past this one's present: start at once.
        started_ = true;
        due_ = now + ahead;
        return now;
    }
    return std::max(now, due_ - ahead);
}

void FramePacer::Presented(int64_t work, int64_t returned) {
    work_[workNext_] = std::max<int64_t>(0, work);
    workNext_ = (workNext_ + 1) % kHistory;
    workCount_ = std::min(workCount_ + 1, kHistory);
    if (!locked_) {
        // The first present sets the schedule.
        locked_ = true;
        due_ = returned + period_;
    } else if (returned > due_ + margin_) {
        // Late: the display took the frame at its own refresh, or the work ran long. The
        // next present is a period after this one really returned.
        due_ = returned + period_;
        ++relocks_;
    } else {
        due_ += period_;
    }
}

} // namespace Engine::detail
