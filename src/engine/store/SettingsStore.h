// The key-value settings store: integers, floats and texts kept in one file in the data folder.
#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Values live in memory and reach the disk on Save(), Flush(), or by themselves when the
// process exits normally (the store's own saving; a crash loses what was not saved).
// The file is read on first use, or again by Load(). Keys are any text. Main thread only.
//
// The file ("settings.txt") is a typed text file, one value a line, so that every value
// comes back exactly as it was set (floats bit for bit, texts with newlines and quotes):
//     marrowbeat-settings 1
//     int<TAB>key<TAB>-12
//     float<TAB>key<TAB>0.1
//     string<TAB>key<TAB>text with \n, \t, \\ and \xHH escapes
// A file that cannot be read as this is logged, kept aside as "settings.corrupt-<n>.txt",
// and the store starts empty.
class SettingsStore final {
public:
    // A key that is missing or holds another type gives the default.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // Setting a key replaces its value whatever type it held.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    // Whether the key holds a value of that type.
    static bool HasInt(std::string_view key);
    static bool HasFloat(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every value atomically; false (and an error line) if the file could not be written.
    static bool Save();
    // Saves only if something changed since the last save or load (the app calls it at exit).
    static bool Flush();
    // Drops the values in memory and reads the file again.
    static void Load();
    // Drops the values in memory without saving; the next use reads the file again.
    static void Unload();
    // Whether there are changes that Save() has not written yet.
    static bool HasUnsavedChanges();

    static std::string FilePath();
    static constexpr const char *kFileName = "settings.txt";
};

} // namespace Engine
