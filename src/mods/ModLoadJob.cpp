/*
 * Prepares mods on worker threads and turns them into cards on the calling thread. Workers claim
 * indexes from next_ and fill the matching entry of slots_; TakeNext empties the entry at built_,
 * so cards come out in folder order whichever mod is ready first. Begin lists everything before it
 * starts a thread, because paths_, refused_ and the size of slots_ must not change while workers
 * run. lock_ guards the slots' contents, and ready_ signals a filled one.
 */
#include "mods/ModLoadJob.h"

#include "engine/core/Paths.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Marrowbeat {

ModLoadJob::~ModLoadJob() {
    Stop();
}

int ModLoadJob::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the lower bound then gives one
    // thread.
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

bool ModLoadJob::Begin(const std::string &modsFolder, int threads) {
    // Joins the workers of an earlier load before the lists they read are cleared. Stop leaves
    // cancelled_ true, so it has to be reset before new threads start.
    Stop();
    paths_.clear();
    slots_.clear();
    refused_.clear();
    cards_.clear();
    built_ = 0;
    next_ = 0;
    cancelled_ = false;
    budget_.Give(budget_.used()); // a new load: nothing of the last one's budget is taken
    std::error_code ec;
    if (!std::filesystem::is_directory(modsFolder, ec)) {
        Engine::Log::Info("no mods folder at " + modsFolder);
        return false;
    }
    const ModFolder mods(modsFolder);
    std::vector<std::optional<PreparedMod>> early;
    for (const std::string &name : ModFolder::SubFolders(modsFolder)) {
        const std::string path = Engine::Paths::Join(modsFolder, name);
        // symlink_status looks at the meta.json entry itself, so a link whose target is gone still
        // counts as a mod and gets a card, instead of being passed over as a plain folder.
        if (!std::filesystem::exists(
                std::filesystem::symlink_status(Engine::Paths::Join(path, "meta.json"), ec))) {
            Engine::Log::Info("folder " + path + " has no meta.json: not a mod");
            continue;
        }
        paths_.push_back(path);
        std::optional<PreparedMod> slot;
        refused_.push_back(false);
        // A mod folder that is a link to somewhere else is not read at all.
        if (!mods.Contains(path)) {
            PreparedMod refused;
            refused.path = path;
            refused.folderName = name;
            refused.problems.push_back(
                ModProblem{path, "leads outside the mods folder (a symbolic link?); refused"});
            slot = std::move(refused);
            refused_.back() = true;
        }
        early.push_back(std::move(slot));
    }
    slots_ = std::move(early);
    // With 8 threads asked for and 3 mods, 3 workers start; asking for 0 gives 1.
    const int count = std::max(1, std::min(threads, total()));
    for (int i = 0; i < count && total() > 0; ++i) {
        workers_.emplace_back([this] { Work(); });
    }
    return true;
}

void ModLoadJob::Work() {
    while (!cancelled_) {
        const int i = next_.fetch_add(1);
        if (i >= total()) {
            return;
        }
        if (refused_[static_cast<std::size_t>(i)]) {
            continue; // its slot already holds the reason; nothing of it is read
        }
        // Done outside the lock, so that workers prepare mods in parallel; only the move into the
        // slot is locked.
        PreparedMod prepared = ModLoader::Prepare(paths_[static_cast<std::size_t>(i)], &budget_);
        {
            std::lock_guard guard(lock_);
            slots_[static_cast<std::size_t>(i)] = std::move(prepared);
        }
        ready_.notify_all();
    }
}

void ModLoadJob::BuildNext(PreparedMod prepared) {
    ModCard card;
    card.folderName = prepared.folderName;
    if (std::optional<Mod> mod = ModLoader::Build(prepared)) {
        card.mod = std::make_shared<Mod>(std::move(*mod));
    } else if (!prepared.problems.empty()) {
        card.skipped = prepared.problems.front();
        card.otherProblems = static_cast<int>(prepared.problems.size()) - 1;
    }
    cards_.push_back(std::move(card));
    ++built_;
}

std::optional<PreparedMod> ModLoadJob::TakeNext(bool wait) {
    std::unique_lock guard(lock_);
    auto &slot = slots_[static_cast<std::size_t>(built_)];
    if (wait) {
        ready_.wait(guard, [&slot] { return slot.has_value(); });
    }
    std::optional<PreparedMod> prepared = std::move(slot);
    // Moving from an optional leaves it holding a moved-from value, so the slot is emptied
    // explicitly.
    slot.reset();
    return prepared;
}

void ModLoadJob::Step(int maxMods, bool wait) {
    for (int n = 0; n < maxMods && !done(); ++n) {
        std::optional<PreparedMod> prepared = TakeNext(wait);
        if (!prepared) {
            return;
        }
        BuildNext(std::move(*prepared));
    }
}

void ModLoadJob::Finish() {
    while (!done()) {
        // The waiting call returns only once the slot is filled, so it can be dereferenced
        // directly; done() keeps built_ inside slots_.
        BuildNext(std::move(*TakeNext(true)));
    }
    Stop();
}

// Workers look at cancelled_ only between mods, so this blocks until each has finished the one in
// hand. The join is required: destroying a joinable std::thread ends the program.
void ModLoadJob::Stop() {
    cancelled_ = true;
    for (std::thread &worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    workers_.clear();
}

std::vector<std::shared_ptr<Mod>> ModLoadJob::LoadedMods() const {
    std::vector<std::shared_ptr<Mod>> mods;
    for (const ModCard &card : cards_) {
        if (card.mod) {
            mods.push_back(card.mod);
        }
    }
    return mods;
}

} // namespace Marrowbeat
