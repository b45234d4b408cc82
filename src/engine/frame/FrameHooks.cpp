// The hook lists of each frame phase and the screenshot writer.
#include "engine/frame/FrameHooks.h"

#include "engine/log/Log.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Engine {

namespace {

// Removal during a run only sets the flag, because the hook being removed may be the one now
// executing.
struct Entry {
    int id;
    int priority;
    std::string name;
    FrameHooks::Hook hook;
    bool removed = false;
};

// While running is above 0, the phase lists must neither grow nor shrink: Run holds references
// into them. Additions wait in added and removals stay as flags until the outermost Run ends.
struct HookState {
    std::array<std::vector<Entry>, static_cast<size_t>(FramePhase::Count)> phases;
    std::vector<std::pair<FramePhase, Entry>> added;
    int nextId = 1;
    int running = 0;
    bool anyRemoved = false;
    FrameHooks::ScreenshotWriter writer;
};

HookState &S() {
    static HookState state;
    return state;
}

void Insert(FramePhase phase, Entry entry) {
    auto &list = S().phases[static_cast<size_t>(phase)];
    // Finds the place after all entries of equal priority, which keeps the order of registration:
    // into priorities 0, 0, 5 a new 0 goes third.
    auto at = std::upper_bound(list.begin(), list.end(), entry.priority,
                               [](int p, const Entry &e) { return p < e.priority; });
    list.insert(at, std::move(entry));
}

} // namespace

int FrameHooks::Add(FramePhase phase, std::string name, Hook hook, int priority) {
    HookState &s = S();
    if (phase >= FramePhase::Count) {
        // 0 is never the id of a hook, since nextId starts at 1.
        return 0;
    }
    Entry e{s.nextId++, priority, std::move(name), std::move(hook)};
    int id = e.id;
    if (s.running > 0) {
        s.added.emplace_back(phase, std::move(e));
    } else {
        Insert(phase, std::move(e));
    }
    return id;
}

void FrameHooks::Remove(int id) {
    HookState &s = S();
    for (auto &list : s.phases) {
        for (auto &e : list) {
            if (e.id == id) {
                // Only marked, even when no phase is running; the entry leaves the list at the end
                // of the next outermost Run, and until then Run and count pass over it.
                e.removed = true;
                s.anyRemoved = true;
            }
        }
    }
    // A hook may be added and removed within the same run, before it has reached its list.
    for (auto &[phase, e] : s.added) {
        if (e.id == id) {
            e.removed = true;
        }
    }
}

void FrameHooks::Run(FramePhase phase) {
    HookState &s = S();
    if (phase >= FramePhase::Count) {
        return;
    }
    auto &list = s.phases[static_cast<size_t>(phase)];
    // A counter and not a flag, because a hook may itself call Run.
    ++s.running;
    for (size_t i = 0; i < list.size(); ++i) {
        Entry &e = list[i];
        if (e.removed || !e.hook) {
            continue;
        }
        try {
            e.hook();
        } catch (...) {
            // An exception is reported under the hook's name and the loop goes on, so one failing
            // hook does not keep the later ones from running.
            detail::World::ReportException(("frame hook \"" + e.name + "\"").c_str());
        }
    }
    --s.running;
    // Only the outermost Run tidies up; doing so in a nested one would move entries that the outer
    // loop is still using.
    if (s.running == 0) {
        if (s.anyRemoved) {
            for (auto &l : s.phases) {
                l.erase(
                    std::remove_if(l.begin(), l.end(), [](const Entry &x) { return x.removed; }),
                    l.end());
            }
            s.anyRemoved = false;
        }
        if (!s.added.empty()) {
            auto added = std::move(s.added);
            s.added.clear();
            for (auto &[p, e] : added) {
                if (!e.removed) {
                    Insert(p, std::move(e));
                }
            }
        }
    }
}

void FrameHooks::Clear() {
    HookState &s = S();
    for (auto &l : s.phases) {
        // Emptying the lists during a run would destroy the hook that is calling, so the entries
        // are marked instead. The waiting additions can go at once, as no loop that calls hooks
        // walks through them.
        if (s.running > 0) {
            for (auto &e : l) {
                e.removed = true;
            }
            s.anyRemoved = true;
        } else {
            l.clear();
        }
    }
    s.added.clear();
}

int FrameHooks::count(FramePhase phase) {
    if (phase >= FramePhase::Count) {
        return 0;
    }
    int n = 0;
    for (const auto &e : S().phases[static_cast<size_t>(phase)]) {
        // Hooks still waiting in added are not counted either.
        n += e.removed ? 0 : 1;
    }
    return n;
}

void FrameHooks::SetScreenshotWriter(ScreenshotWriter writer) {
    S().writer = std::move(writer);
}

bool FrameHooks::hasScreenshotWriter() {
    return static_cast<bool>(S().writer);
}

bool FrameHooks::WriteScreenshot(const std::string &path) {
    if (!S().writer) {
        Log::Error("Cannot write screenshot \"" + path + "\": no renderer can read frames back");
        return false;
    }
    return S().writer(path);
}

} // namespace Engine
