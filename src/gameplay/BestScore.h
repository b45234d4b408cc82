// The best score of each song at each difficulty, kept in the settings store.
#pragma once

#include <optional>
#include <string>

namespace Marrowbeat {

// Key "bestScore.<difficulty>.<song>" (difficulty "Easy", "Normal" or "Hard"), an integer.
// The statistics file of a song holds its last play; this holds the best one.
class BestScore final {
public:
    static std::string Key(const std::string &song, const std::string &difficulty);
    // The stored best; nothing when there is none, or when the stored value is not an
    // integer (logged).
    static std::optional<int> Stored(const std::string &song, const std::string &difficulty);
    // Whether score beats the stored best (any score beats no best).
    static bool Beats(std::optional<int> stored, int score);
    // Stores score when it beats the stored best; true when it did.
    static bool Offer(const std::string &song, const std::string &difficulty, int score);
};

} // namespace Marrowbeat
