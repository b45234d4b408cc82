// A no-argument event with an ordered list of subscribers, raised by the song clock.
#pragma once

#include <functional>
#include <vector>

namespace Marrowbeat {

class SongEvent final {
public:
    // Adds a subscriber at the end; the returned id removes it again.
    int AddListener(std::function<void()> listener);
    // Removes the subscriber with that id; unknown ids are ignored.
    void RemoveListener(int id);
    void RemoveAllListeners();
    // Calls the subscribers in subscription order. The list is taken as it stands when the
    // event is raised, so a subscriber that adds or removes others does not disturb it.
    void Invoke() const;
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    struct Entry {
        int id;
        std::function<void()> fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

} // namespace Marrowbeat
