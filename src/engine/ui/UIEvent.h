// A list of listeners that a widget calls (a button's click, a toggle's new value...).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

// Listeners run in the order they were added. One may remove listeners (itself included)
// or add new ones while the event runs; added ones run from the next Invoke on.
template <class... Args> class UIEvent final {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        const int id = nextId_++;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto &l : listeners_) {
            if (l.id == id)
                l.removed = true;
        }
        if (depth_ == 0)
            Compact();
    }
    void RemoveAllListeners() {
        for (auto &l : listeners_)
            l.removed = true;
        if (depth_ == 0)
            Compact();
    }
    int listenerCount() const {
        int n = 0;
        for (const auto &l : listeners_)
            n += l.removed ? 0 : 1;
        return n;
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            if (listeners_[i].removed)
                continue;
            Listener fn = listeners_[i].fn; // a copy: the listener may remove itself
            fn(args...);
        }
        if (--depth_ == 0)
            Compact();
    }

private:
    struct Entry {
        int id;
        Listener fn;
        bool removed = false;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Entry &e) { return e.removed; });
    }
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    int depth_ = 0;
};

} // namespace Engine
