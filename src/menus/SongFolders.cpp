// Lists the song statistics folders that freeplay shows, oldest first.
#include "menus/SongFolders.h"

#include <filesystem>
#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace Marrowbeat {

// Where statx is unavailable, or its call fails, the standard library's last write time is used
// instead.
int64_t SongFolders::CreationTime(const std::string &path) {
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0) {
        // The call can succeed without a birth time, so the returned mask decides which field
        // holds a real value.
        const auto &t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        // The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
        return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
#endif
    // The error code overload makes an unreadable time come back as 0 instead of throwing.
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec)
        return 0;
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count());
}

std::vector<MenuRules::SongFolder> SongFolders::List(const std::string &songdataDir) {
    std::vector<MenuRules::SongFolder> folders;
    std::error_code ec;
    std::filesystem::directory_iterator it(songdataDir, ec);
    if (ec)
        return folders;
    for (const auto &entry : it) {
        // An entry whose type cannot be read is skipped alone; the rest are still listed.
        std::error_code typeError;
        if (!entry.is_directory(typeError) || typeError)
            continue;
        std::string name = entry.path().filename().string();
        if (!MenuRules::IsSafePathPiece(name))
            continue;
        folders.push_back({name, CreationTime(entry.path().string())});
    }
    MenuRules::SortByCreation(folders);
    return folders;
}

} // namespace Marrowbeat
