// The pending notes of one lane of one side, earliest first.
#pragma once

#include "engine/core/Math.h"
#include "gameplay/ChartNotes.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace Marrowbeat {

class NoteObject;

// What the generator knows of a note before its scene object exists: the chart's note and
// where it stands before the song starts.
struct PendingNote : PlayNote {
    Engine::Vec3 position;
};

// A lane keeps its notes in two runs: notes whose scene objects exist (`live`, in order), then
// notes still waiting as records. A record becomes a scene object (through the factory) when
// the note field reaches it or when it becomes the lane's first note, so a frame never pays
// for the thousands of notes further down the song. Notes nearly always leave from the front
// (hit or missed in time order); a deque keeps that O(1).
class LaneList final {
public:
    using Factory = std::function<NoteObject *(const PendingNote &)>;

    void SetFactory(Factory factory) { factory_ = std::move(factory); }

    bool empty() const { return live_.empty() && next_ >= pending_.size(); }
    std::size_t size() const { return live_.size() + (pending_.size() - next_); }
    // The lane's first note (made now if it was still a record); the lane must not be empty.
    NoteObject *front();
    // Note i in time order, made now if needed.
    NoteObject *operator[](std::size_t i);

    // A note whose object exists already (tests, placeholders of other code).
    void push_back(NoteObject *note) { live_.push_back(note); }
    // A record, appended in time order (ChartNotes gives them so).
    void AddPending(const PendingNote &note) { pending_.push_back(note); }
    // Makes the objects of every record due at or before limitMs (and of none after it).
    void MaterialiseUntil(float limitMs);
    void MaterialiseAll();

    // True when the note was in the list.
    bool Remove(const NoteObject *note);
    // Forgets every note; the caller destroys the live objects first.
    void clear();

    // The notes whose objects exist, in time order.
    const std::deque<NoteObject *> &live() const { return live_; }
    std::size_t pendingCount() const { return pending_.size() - next_; }
    // The next record still waiting, or nullptr.
    const PendingNote *nextPending() const {
        return next_ < pending_.size() ? &pending_[next_] : nullptr;
    }

private:
    bool MakeNext();

    std::deque<NoteObject *> live_;
    std::vector<PendingNote> pending_;
    std::size_t next_ = 0;
    Factory factory_;
};

} // namespace Marrowbeat
