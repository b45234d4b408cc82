// Loads a whole mods folder: worker threads read, check and decode each mod; the main
// thread builds the finished ones into Mod records in folder order, a few per frame.
#pragma once

#include "mods/ModLoader.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Marrowbeat {

class ModLoadJob final {
public:
    // imageBudget: what all the mods of a load may hold decoded together.
    explicit ModLoadJob(std::size_t imageBudget = ModImageBudget::kBytes) : budget_(imageBudget) {}
    ~ModLoadJob();
    ModLoadJob(const ModLoadJob &) = delete;
    ModLoadJob &operator=(const ModLoadJob &) = delete;

    // The default number of worker threads: the machine's cores, at most 8.
    static int DefaultThreads();

    // Lists the mod folders of `modsFolder` (those with a meta.json, sorted by name)
    // and starts `threads` workers on them. False, logged, when the folder does not exist.
    bool Begin(const std::string &modsFolder, int threads = DefaultThreads());
    // Main thread: builds up to `maxMods` prepared mods, in folder order; without `wait`
    // it stops at the first mod still being prepared, with it it waits for each.
    void Step(int maxMods, bool wait = false);
    // Main thread: waits for the workers and builds the rest.
    void Finish();

    bool done() const { return built_ == total(); }
    int total() const { return static_cast<int>(paths_.size()); }
    int built() const { return built_; }

    // The result, in folder order: a card per mod folder; the loaded mods among them.
    const std::vector<ModCard> &cards() const { return cards_; }
    std::vector<std::shared_ptr<Mod>> LoadedMods() const;

private:
    void Work();
    void BuildNext(PreparedMod prepared);
    // The next mod in folder order, once prepared; nothing when !wait and it is not yet.
    std::optional<PreparedMod> TakeNext(bool wait);
    void Stop();

    std::vector<std::string> paths_;
    std::vector<std::optional<PreparedMod>> slots_;
    std::vector<bool> refused_; // set before the workers start, read-only while they run
    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::atomic<int> next_{0};
    std::atomic<bool> cancelled_{false};
    // What all the mods of the load may hold decoded together.
    ModImageBudget budget_;
    int built_ = 0;
    std::vector<ModCard> cards_;
};

} // namespace Marrowbeat
