// The title of the song being played, as the stage scripts match it.
#pragma once

#include <string>

namespace Marrowbeat {

// weekSongs[currentWeekSong] in story mode, songNameToLoad otherwise (empty when the week
// list does not reach the index).
std::string CurrentSongTitle();

} // namespace Marrowbeat
