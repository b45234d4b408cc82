/*
 * Works out the data and assets folders when they are first asked for and remembers them in one
 * shared state behind a mutex. An empty folder text means "not known yet", so setting an empty
 * folder makes the next getter find the default again. Changing the data folder also raises a
 * generation number, which can be read without the mutex. The joining and name checks work on text
 * alone and touch neither the state nor the disk.
 */
#include "engine/core/Paths.h"

#include "engine/platform/PlatformPaths.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Engine {

namespace {

struct PathState {
    std::mutex mutex;
    std::string dataFolder;
    std::string dataSetting;
    bool dataFolderCreated = false;
    std::string assetsFolder;
    std::atomic<unsigned> generation{1};
};

PathState &State() {
    static PathState *state = new PathState(); // never destroyed: threads may log during exit
    return *state;
}

std::string Trimmed(std::string folder) {
    // The size test keeps the root folder "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

} // namespace

std::string Paths::PersistentDataPath() {
    PathState &s = State();
    std::lock_guard lock(s.mutex);
    if (s.dataFolder.empty()) {
        s.dataFolder = PlatformPaths::DefaultDataFolder();
    }
    if (!s.dataFolderCreated) {
        std::error_code ec;
        std::filesystem::create_directories(s.dataFolder, ec);
        // Set whatever the outcome, so creation is tried once per setting and not on each call; an
        // error is not reported from here.
        s.dataFolderCreated = true;
    }
    return s.dataFolder;
}

void Paths::SetPersistentDataPath(std::string folder) {
    PathState &s = State();
    std::lock_guard lock(s.mutex);
    // Kept apart from dataFolder, which PersistentDataPath fills with the platform default when it
    // is empty; the setting must go on saying that nothing was chosen.
    s.dataSetting = Trimmed(std::move(folder));
    s.dataFolder = s.dataSetting;
    s.dataFolderCreated = false;
    // Raised while the lock is held and after the folder has changed, so whoever sees the new
    // number and then asks for the path cannot get the old folder.
    s.generation.fetch_add(1);
}

std::string Paths::PersistentDataPathSetting() {
    PathState &s = State();
    std::lock_guard lock(s.mutex);
    return s.dataSetting;
}

unsigned Paths::PersistentDataGeneration() {
    return State().generation.load();
}

std::string Paths::WorkingFolder() {
    std::error_code ec;
    std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec) {
        return ".";
    }
    return Trimmed(current.generic_string());
}

std::string Paths::AssetsPath() {
    PathState &s = State();
    std::lock_guard lock(s.mutex);
    if (s.assetsFolder.empty()) {
        std::string exe = PlatformPaths::ExecutableFolder();
        s.assetsFolder = exe.empty() ? std::string("assets") : Join(exe, "../assets");
#ifdef MB_INSTALLED_ASSETS
        // An installed game: bin/marrowbeat finds its content in share/marrowbeat, wherever
        // the prefix is.
        std::error_code found;
        if (!exe.empty() && !std::filesystem::is_directory(s.assetsFolder, found)) {
            const std::string installed = Join(exe, MB_INSTALLED_ASSETS);
            if (std::filesystem::is_directory(installed, found)) {
                s.assetsFolder = installed;
            }
        }
#endif
        std::error_code ec;
        // Removes the ".." left by the join, so without symbolic links "/games/x/bin/../assets"
        // becomes "/games/x/assets". The weak form accepts a path whose last parts do not exist;
        // on an error the joined text stays as it is.
        std::filesystem::path normal = std::filesystem::weakly_canonical(s.assetsFolder, ec);
        if (!ec) {
            s.assetsFolder = Trimmed(normal.generic_string());
        }
    }
    return s.assetsFolder;
}

void Paths::SetAssetsPath(std::string folder) {
    PathState &s = State();
    std::lock_guard lock(s.mutex);
    s.assetsFolder = Trimmed(std::move(folder));
}

std::string Paths::Join(std::string_view a, std::string_view b) {
    if (a.empty()) {
        return std::string(b);
    }
    if (b.empty()) {
        return std::string(a);
    }
    std::string joined(a);
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += b;
    return joined;
}

bool Paths::IsSafeRelative(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        return false;
    }
    if (name.find('\0') != std::string_view::npos) {
        return false;
    }
    // A drive letter ("C:...") is absolute on Windows.
    if (name.size() >= 2 && name[1] == ':') {
        return false;
    }
    std::size_t start = 0;
    // Checks piece by piece, so "a/../b" is refused while "a..b" passes as an ordinary name. A
    // last piece without a separator ends at the end of the name, which puts start past the size
    // and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Paths::ResolveInside(std::string_view folder, std::string_view name) {
    if (!IsSafeRelative(name)) {
        return std::nullopt;
    }
    return Join(folder, name);
}

} // namespace Engine
