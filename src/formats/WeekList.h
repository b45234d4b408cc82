// The built-in week table ("weeks.json"): each week's title, song folder, picture and songs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

struct WeekListEntry {
    std::string name;
    std::string songsPath = "songs/";
    std::string preview;
    std::vector<std::string> songs;
};

class WeekList final {
public:
    // A JSON array of {"name", "songsPath", "preview", "songs"}; "name" and "songs" are
    // required. Throws FormatError naming the file, the position and the key.
    static std::vector<WeekListEntry> Parse(std::string_view text, const std::string &sourceName);
};

} // namespace Marrowbeat
