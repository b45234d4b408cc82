// A mod folder's metadata (meta.json) and week list (weekData.txt), read without the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

struct Contributor {
    std::string name;
    std::string role;
};

// meta.json: one object; every key is optional and keys the game does not know are ignored.
struct ModData {
    std::string title;
    std::string description;
    std::string homepage;
    std::vector<Contributor> contributors;
    std::string mod_version;

    // Throws FormatError (naming sourceName and the key) for text that is not JSON, a root
    // that is not an object, or a known key holding a value of the wrong type.
    static ModData FromJson(std::string_view text, const std::string &sourceName = "meta.json");
};

// weekData.txt split into lines at LF, CR LF or CR; a final line break makes no empty last
// line. Line 1 is the week's name, the others its songs.
std::vector<std::string> SplitWeekLines(std::string_view text);

} // namespace Marrowbeat
