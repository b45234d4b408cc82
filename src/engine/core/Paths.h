// The game's folders (persistent data, working folder, built-in assets) and safe path joining.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Folders are returned without a trailing "/". All functions are safe to call from any thread.
class Paths final {
public:
    // The per-user folder for settings, statistics and the log; created on first use.
    // Defaults to the platform's data folder; `--data-dir` and tests override it.
    static std::string PersistentDataPath();
    // An empty folder returns to the platform default.
    static void SetPersistentDataPath(std::string folder);
    // What SetPersistentDataPath last set (empty: the platform default); creates nothing.
    static std::string PersistentDataPathSetting();
    // Bumped by every SetPersistentDataPath, so holders of files in the folder notice a change.
    static unsigned PersistentDataGeneration();

    // The absolute path of the current folder (mods and song folders are read from here).
    static std::string WorkingFolder();

    // The generated built-in content: set by the app (`--assets`), else <exe dir>/../assets.
    static std::string AssetsPath();
    static void SetAssetsPath(std::string folder);

    // "a" + "/" + "b"; no doubled "/" when a already ends with one; an empty side is dropped.
    static std::string Join(std::string_view a, std::string_view b);

    // Whether a name taken from outside input (a mod folder, a downloaded file) stays inside
    // the folder it is joined to: not empty, not absolute, no ".." piece, no NUL byte.
    // Both "/" and "\" count as separators, since mods are often made on Windows.
    static bool IsSafeRelative(std::string_view name);
    // Join(folder, name) when the name is safe, otherwise nothing.
    static std::optional<std::string> ResolveInside(std::string_view folder, std::string_view name);
};

} // namespace Engine
