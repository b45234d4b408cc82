/*
 * Keeps one integer per song and difficulty in SettingsStore and replaces it only with a higher
 * score. Offer reads the old value through Stored, lets Beats decide, then sets and saves.
 */
#include "gameplay/BestScore.h"

#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

namespace Marrowbeat {

std::string BestScore::Key(const std::string &song, const std::string &difficulty) {
    return "bestScore." + difficulty + "." + song;
}

std::optional<int> BestScore::Stored(const std::string &song, const std::string &difficulty) {
    using Engine::SettingsStore;
    const std::string key = Key(song, difficulty);
    if (!SettingsStore::HasKey(key)) {
        return std::nullopt;
    }
    // Checked before GetInt; since such a value reads as no best, the next offered score
    // overwrites it.
    if (!SettingsStore::HasInt(key)) {
        Engine::Log::Warning("the stored best score \"" + key +
                             "\" is not an integer; it counts as no best");
        return std::nullopt;
    }
    return SettingsStore::GetInt(key);
}

bool BestScore::Beats(std::optional<int> stored, int score) {
    // Strictly greater: 500 against a stored 500 is false, while a first score of 0 is true.
    return !stored || score > *stored;
}

bool BestScore::Offer(const std::string &song, const std::string &difficulty, int score) {
    if (!Beats(Stored(song, difficulty), score)) {
        return false;
    }
    Engine::SettingsStore::SetInt(Key(song, difficulty), score);
    // Kept in memory either way (a later save may store it); true only once it is on disk.
    return Engine::SettingsStore::Save();
}

} // namespace Marrowbeat
