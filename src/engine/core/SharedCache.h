// Things loaded by path and shared while anyone holds them, with a keep window so that what
// one scene loaded is still there for the next one (a retry, the next song of a week) even
// though the old scene let go of it before the new one asked.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Engine {

template <class T> class SharedCache final {
public:
    // The thing for key: the one already alive, else make() (called without the lock held,
    // so that several threads can load different things at once). Null results are not kept.
    // reuse(thing) may refuse a live one (a clip that failed) so that it is made again.
    std::shared_ptr<T> Get(const std::string &key, const std::function<std::shared_ptr<T>()> &make,
                           const std::function<bool(const T &)> &reuse = {}) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (auto it = alive.find(key); it != alive.end()) {
                if (auto found = it->second.lock(); found && (!reuse || reuse(*found))) {
                    if (keeping)
                        current[key] = found;
                    return found;
                }
            }
        }
        std::shared_ptr<T> made = make();
        if (!made)
            return nullptr;
        std::lock_guard<std::mutex> guard(lock);
        alive[key] = made;
        if (keeping)
            current[key] = made;
        return made;
    }

    // The thing for key if one is alive (kept in the window as Get would), else null.
    std::shared_ptr<T> Find(const std::string &key) {
        std::lock_guard<std::mutex> guard(lock);
        auto it = alive.find(key);
        std::shared_ptr<T> found = it == alive.end() ? nullptr : it->second.lock();
        if (found && keeping)
            current[key] = found;
        return found;
    }

    // A scene that wants its things kept starts here: what the last window kept stays until
    // ReleasePrevious, and everything asked for from now on is kept in the new window.
    void BeginKeeping() {
        std::lock_guard<std::mutex> guard(lock);
        for (auto &[key, thing] : current)
            previous[key] = std::move(thing);
        current.clear();
        keeping = true;
    }
    // The new scene has everything it asked for: the last window's leftovers go.
    void ReleasePrevious() {
        std::map<std::string, std::shared_ptr<T>> dropped;
        {
            std::lock_guard<std::mutex> guard(lock);
            dropped.swap(previous);
            for (auto it = alive.begin(); it != alive.end();) {
                it = it->second.expired() && !current.count(it->first) ? alive.erase(it)
                                                                       : std::next(it);
            }
        }
        // Destroyed here, outside the lock.
    }
    // Nothing is kept any more beyond what someone holds.
    void StopKeeping() {
        std::map<std::string, std::shared_ptr<T>> a, b;
        {
            std::lock_guard<std::mutex> guard(lock);
            a.swap(current);
            b.swap(previous);
            keeping = false;
        }
    }

private:
    std::mutex lock;
    std::map<std::string, std::weak_ptr<T>> alive;
    std::map<std::string, std::shared_ptr<T>> current;
    std::map<std::string, std::shared_ptr<T>> previous;
    bool keeping = false;
};

} // namespace Engine
