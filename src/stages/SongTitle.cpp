/*
 * Picks the current song's title from the global play state; in story mode a missing week list or
 * an index outside it gives an empty title.
 */
#include "stages/SongTitle.h"

#include "core/GlobalDataRudiv.h"

namespace Marrowbeat {

std::string CurrentSongTitle() {
    if (!GlobalDataRudiv::isStoryMode) {
        return GlobalDataRudiv::songNameToLoad;
    }
    const auto &songs = GlobalDataRudiv::weekSongs;
    const int i = GlobalDataRudiv::currentWeekSong;
    if (!songs || i < 0 || static_cast<std::size_t>(i) >= songs->size()) {
        return {};
    }
    return (*songs)[static_cast<std::size_t>(i)];
}

} // namespace Marrowbeat
