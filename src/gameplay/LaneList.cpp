/*
 * Turns waiting note records into scene objects on demand. next_ marks the first unmade record;
 * lookups and the Materialise calls advance it through MakeNext, which appends to live_. Removal
 * touches only live_.
 */
#include "gameplay/LaneList.h"

#include <algorithm>

namespace Marrowbeat {

bool LaneList::MakeNext() {
    if (next_ >= pending_.size() || !factory_) {
        return false;
    }
    NoteObject *made = factory_(pending_[next_]);
    // Advances even when the factory gave null, so a failed record is dropped, not retried.
    ++next_;
    if (next_ == pending_.size()) {
        pending_.clear();
        pending_.shrink_to_fit();
        next_ = 0;
    }
    if (made == nullptr) {
        return false;
    }
    live_.push_back(made);
    return true;
}

NoteObject *LaneList::front() {
    while (live_.empty() && next_ < pending_.size()) {
        if (!MakeNext()) {
            break;
        }
    }
    return live_.empty() ? nullptr : live_.front();
}

NoteObject *LaneList::operator[](std::size_t i) {
    // With two live notes, asking for i = 4 makes three records.
    while (live_.size() <= i && next_ < pending_.size()) {
        if (!MakeNext()) {
            break;
        }
    }
    return i < live_.size() ? live_[i] : nullptr;
}

void LaneList::MaterialiseUntil(float limitMs) {
    // Stops at the first later record, so it relies on ascending strumTime.
    while (next_ < pending_.size() && pending_[next_].strumTime <= limitMs) {
        if (!MakeNext()) {
            break;
        }
    }
}

void LaneList::MaterialiseAll() {
    while (next_ < pending_.size()) {
        if (!MakeNext()) {
            break;
        }
    }
}

bool LaneList::Remove(const NoteObject *note) {
    // Skips the linear search for the usual front removal.
    if (!live_.empty() && live_.front() == note) {
        live_.pop_front();
        return true;
    }
    const auto it = std::find(live_.begin(), live_.end(), note);
    if (it == live_.end()) {
        return false;
    }
    live_.erase(it);
    return true;
}

void LaneList::clear() {
    live_.clear();
    pending_.clear();
    // A stale next_ would make size() wrap below zero.
    next_ = 0;
}

} // namespace Marrowbeat
