// Lists the song statistics folders that freeplay shows, oldest first.
#pragma once

#include "menus/MenuRules.h"

#include <string>
#include <vector>

namespace Marrowbeat {

// Reads a songdata folder from disk. A song is listed once its statistics folder
// exists, so the order is the order in which songs were first played.
class SongFolders final {
public:
    SongFolders() = delete;

    // The sub-folders of songdataDir with their creation times, sorted oldest first.
    // A missing or unreadable folder lists nothing. Names that could not serve as one
    // path piece are left out.
    static std::vector<MenuRules::SongFolder> List(const std::string &songdataDir);

    // When the folder was created, in nanoseconds of the file system's clock. Where the
    // file system keeps no birth time the last change of the folder stands in.
    static int64_t CreationTime(const std::string &path);
};

} // namespace Marrowbeat
