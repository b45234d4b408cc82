// The pending notes of one lane of one side, earliest first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

namespace Marrowbeat {

class NoteObject;

// Notes nearly always leave from the front (hit or missed in time order), so a deque keeps
// that O(1) even with a hundred thousand notes pending; a note taken out of order is found by
// a scan that stops at it.
class LaneList final {
public:
    bool empty() const { return notes_.empty(); }
    std::size_t size() const { return notes_.size(); }
    NoteObject *front() const { return notes_.front(); }
    NoteObject *operator[](std::size_t i) const { return notes_[i]; }
    void push_back(NoteObject *note) { notes_.push_back(note); }
    void clear() { notes_.clear(); }
    // True when the note was in the list.
    bool Remove(const NoteObject *note) {
        if (!notes_.empty() && notes_.front() == note) {
            notes_.pop_front();
            return true;
        }
        const auto it = std::find(notes_.begin(), notes_.end(), note);
        if (it == notes_.end()) {
            return false;
        }
        notes_.erase(it);
        return true;
    }
    template <class Less> void StableSort(Less less) {
        std::stable_sort(notes_.begin(), notes_.end(), less);
    }
    auto begin() const { return notes_.begin(); }
    auto end() const { return notes_.end(); }

private:
    std::deque<NoteObject *> notes_;
};

} // namespace Marrowbeat
