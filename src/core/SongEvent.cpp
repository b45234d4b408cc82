/*
 * Keeps subscribers in order under ids from a counter that clearing the list does not reset.
 */
#include "core/SongEvent.h"

#include <algorithm>

namespace Marrowbeat {

int SongEvent::AddListener(std::function<void()> listener) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void SongEvent::RemoveListener(int id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Entry &e) { return e.id == id; });
    if (it != listeners_.end()) {
        listeners_.erase(it);
    }
}

void SongEvent::RemoveAllListeners() {
    listeners_.clear();
}

void SongEvent::Invoke() const {
    // The copy owns its functions, so a subscriber removed during the event is still called this
    // time.
    std::vector<Entry> snapshot = listeners_;
    for (const Entry &e : snapshot) {
        if (e.fn) {
            e.fn();
        }
    }
}

} // namespace Marrowbeat
