// Where the generated built-in content of this build lies, and its week table, for the content
// tests.
#pragma once

#include "formats/JsonDocument.h"

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace MbContentTest {

inline std::filesystem::path AssetsDir() {
    return std::filesystem::path(MB_BINARY_DIR) / "assets";
}

struct Week {
    int index = 0;
    std::string scene;
    std::string name;
    std::vector<std::string> songs;
};

inline void PrintTo(const Week &week, std::ostream *os) {
    *os << week.scene;
}

inline std::vector<Week> LoadWeeks() {
    std::vector<Week> weeks;
    auto doc = Marrowbeat::JsonDocument::Load((AssetsDir() / "weeks.json").string());
    for (const auto &w : doc.root().Items()) {
        Week week;
        week.index = w["index"].RequireInt();
        week.scene = w["scene"].RequireString();
        week.name = w["name"].RequireString();
        for (const auto &s : w["songs"].Items())
            week.songs.push_back(s.RequireString());
        weeks.push_back(std::move(week));
    }
    return weeks;
}

struct SongRef {
    int week = 0;
    std::string title;
};

// Every song of the week table, for parameterised tests (empty when the assets are missing,
// which the week table test reports).
inline std::vector<SongRef> AllSongs() {
    std::vector<SongRef> songs;
    try {
        for (const auto &w : LoadWeeks())
            for (const auto &s : w.songs)
                songs.push_back({w.index, s});
    } catch (const std::exception &) {
    }
    return songs;
}

inline void PrintTo(const SongRef &song, std::ostream *os) {
    *os << song.title;
}

inline std::string SongParamName(const std::string &title) {
    std::string out;
    for (char c : title)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

} // namespace MbContentTest
